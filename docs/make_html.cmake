# Makes one self-contained HTML page from a Markdown document of this folder:
#
#   cmake -DCMARK=<cmark-gfm> -DINPUT=<doc.md> -DOUTPUT=<doc.html> [-DMEMBER_TABLES=<tables.md>] -P make_html.cmake
#
# Before the conversion:
#   - the line "<!-- tables des membres -->" becomes the content of MEMBER_TABLES;
#   - a line that is only a link to an example, "[exemples/NAME.vbs](exemples/NAME.vbs)", becomes
#     that file as a code block (the examples stay the files that the tests run);
#   - links to the other documents, "(NAME.md)", point to their HTML pages.
# The page is UTF-8, in French, with its style inline: it opens alone, from any folder.
get_filename_component(source_dir "${INPUT}" DIRECTORY)
file(READ "${INPUT}" text)

set(marker "<!-- tables des membres -->")
string(FIND "${text}" "${marker}" at)
if(NOT at EQUAL -1)
  if(NOT MEMBER_TABLES)
    message(FATAL_ERROR "${INPUT} includes the members' tables: give -DMEMBER_TABLES")
  endif()
  file(READ "${MEMBER_TABLES}" tables)
  string(REPLACE "${marker}" "${tables}" text "${text}")
endif()

string(REGEX MATCHALL "\n\\[exemples/[a-z0-9_]+\\.vbs\\]\\(exemples/[a-z0-9_]+\\.vbs\\)\n" links "${text}")
foreach(link IN LISTS links)
  string(REGEX REPLACE "^\n\\[exemples/([a-z0-9_]+\\.vbs)\\].*" "\\1" name "${link}")
  file(READ "${source_dir}/exemples/${name}" code)
  string(REPLACE "\r" "" code "${code}")
  string(STRIP "${code}" code)
  string(REPLACE "${link}" "\n*Fichier `exemples/${name}` :*\n\n```vb\n${code}\n```\n" text "${text}")
endforeach()

string(REGEX REPLACE "\\(([a-z_]+)\\.md([)#])" "(\\1.html\\2" text "${text}")

# The page's title: the document's first heading.
string(REGEX MATCH "(^|\n)# ([^\n]+)" heading "${text}")
set(title "${CMAKE_MATCH_2}")
string(REPLACE "&" "&amp;" title "${title}")
string(REPLACE "<" "&lt;" title "${title}")
string(REPLACE "`" "" title "${title}")

set(markdown "${OUTPUT}.md")
file(WRITE "${markdown}" "${text}")
# --unsafe keeps the few HTML tags of our own text (line breaks in table cells).
execute_process(COMMAND "${CMARK}" --extension table --unsafe --to html "${markdown}"
                OUTPUT_VARIABLE body RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${markdown}: ${errors}")
endif()

set(style [[
body { font-family: "Segoe UI", Arial, sans-serif; line-height: 1.5; color: #222; max-width: 60em;
       margin: 1.5em auto; padding: 0 1em; }
h1, h2, h3 { color: #124; line-height: 1.25; }
h2 { border-bottom: 1px solid #ccd; padding-bottom: .2em; margin-top: 2em; }
code { font-family: Consolas, "Courier New", monospace; background: #f2f3f5; padding: 0 .2em; }
pre { background: #f2f3f5; border: 1px solid #dde; padding: .6em .8em; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: .8em 0; }
th, td { border: 1px solid #ccd; padding: .25em .5em; vertical-align: top; text-align: left; }
th { background: #e8ebf2; }
blockquote { border-left: 4px solid #9ab; margin-left: 0; padding-left: 1em; color: #345; }
]])
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"fr\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title}</title>
<style>
${style}</style>
</head>
<body>
${body}</body>
</html>
")
file(REMOVE "${markdown}")
