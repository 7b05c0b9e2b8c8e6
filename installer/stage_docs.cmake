# Puts the user guide and the reference (guide.html, reference.html) among the packages' files:
# those that docs/ made, or, in a build without docs/ (HAVE_DOCS 0), a page that says so.
#   cmake -DDOCS=<folder of the HTML> -DHAVE_DOCS=0|1 -DSTAGE=<folder> -P stage_docs.cmake
foreach(page guide reference)
  if(HAVE_DOCS)
    if(NOT EXISTS "${DOCS}/${page}.html")
      message(FATAL_ERROR "${DOCS}/${page}.html was not made")
    endif()
    file(COPY_FILE "${DOCS}/${page}.html" "${STAGE}/${page}.html" ONLY_IF_DIFFERENT)
  else()
    set(text "<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>nydraX1</title></head>\n"
             "<body><p>Cette construction de nydraX1 ne contient pas ce document.</p></body></html>\n")
    string(JOIN "" text ${text})
    file(CONFIGURE OUTPUT "${STAGE}/${page}.html" CONTENT "${text}" @ONLY)
  endif()
endforeach()
