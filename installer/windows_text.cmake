# Copies a text file with Windows line ends (CRLF), for the programs of Windows that show it; with
# BYTE_ORDER_MARK, a UTF-8 text starts with its byte-order mark, so that every Notepad reads its
# accents as UTF-8.
#   cmake -DINPUT=<file> -DOUTPUT=<file> [-DBYTE_ORDER_MARK=ON] -P windows_text.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BYTE_ORDER_MARK)
  string(ASCII 239 187 191 mark)  # the bytes EF BB BF
  set(text "${mark}${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
