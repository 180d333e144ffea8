# Compiles one include (a project or a library header) under a layer's rules and checks the outcome
# (run by the `layers_*` tests).
#   cmake -DCXX=... -DVIEW=... -DREFUSE=... -DHEADER=a/B.h -DEXPECT=refused|allowed -P CheckLayerInclude.cmake
file(WRITE ${OUT}.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${FLAGS} -I${VIEW} -I${REFUSE} ${OUT}.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "refused")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${HEADER} compiled under ${VIEW}; the layer rules should refuse it")
  endif()
  if(NOT err MATCHES "is in the layer '[^']+', which the including file's layer does not see" AND
     NOT err MATCHES "is in the library '[^']+', which the including file's layer may not use")
    message(FATAL_ERROR "${HEADER} failed under ${VIEW} without the layering message:\n${err}")
  endif()
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "${HEADER} should compile under ${VIEW}:\n${err}")
endif()
