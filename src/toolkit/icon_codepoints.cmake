# Turns the icon font's SCSS map ("name": hex,) into a plain "name hex" list,
# the format of the codepoints file that ships with the icon font elsewhere.
file(STRINGS ${INPUT} _lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?$")
set(_out "")
foreach(_line ${_lines})
  string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?$" "\\1 \\2" _pair "${_line}")
  string(APPEND _out "${_pair}\n")
endforeach()
file(WRITE ${OUTPUT} "${_out}")
