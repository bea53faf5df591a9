cmake_minimum_required(VERSION 3.25)
# Run by the windows_folder target (cmake -P). Copies the built program and
# what it needs at run time into OUT, then strips every binary.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

file(GLOB _program ${BIN}/*.exe ${BIN}/*.dll)
file(COPY ${_program} DESTINATION ${OUT})
file(COPY ${BIN}/data DESTINATION ${OUT})

file(COPY ${QT}/plugins/platforms/qwindows.dll DESTINATION ${OUT}/platforms)
foreach(_dir styles imageformats)
  file(GLOB _plugins ${QT}/plugins/${_dir}/*.dll)
  file(COPY ${_plugins} DESTINATION ${OUT}/${_dir})
endforeach()
file(COPY ${TRANSLATION} DESTINATION ${OUT}/translations)
# Qt takes its plug-ins and translations from the program's folder.
file(WRITE ${OUT}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")

# The DLLs the binaries import, found among Qt's and the compiler's, until none is
# missing; system DLLs are not among them.
set(_sources ${QT}/bin ${RUNTIME_DIRS})
file(GLOB_RECURSE _pending ${OUT}/*.exe ${OUT}/*.dll ${OUT}/data/app.so)
set(_seen)
while(_pending)
  list(POP_FRONT _pending _binary)
  execute_process(COMMAND ${OBJDUMP} -p ${_binary} OUTPUT_VARIABLE _headers
    COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" _imports "${_headers}")
  foreach(_import ${_imports})
    string(REPLACE "DLL Name: " "" _name "${_import}")
    string(STRIP "${_name}" _name)
    if(_name IN_LIST _seen OR EXISTS ${OUT}/${_name})
      continue()
    endif()
    list(APPEND _seen ${_name})
    foreach(_dir ${_sources})
      if(EXISTS ${_dir}/${_name})
        file(COPY ${_dir}/${_name} DESTINATION ${OUT})
        list(APPEND _pending ${OUT}/${_name})
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

file(GLOB_RECURSE _binaries ${OUT}/*.exe ${OUT}/*.dll ${OUT}/data/app.so)
foreach(_binary ${_binaries})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${_binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
