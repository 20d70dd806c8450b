# What every target of the project is built with: the warnings, which stop the build, and, with
# DRAVELIN_SANITIZE, AddressSanitizer and UndefinedBehaviorSanitizer; with DRAVELIN_TSAN,
# ThreadSanitizer.
add_library(dravelin_warnings INTERFACE)
target_compile_options(dravelin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)

add_library(dravelin_sanitizers INTERFACE)
if(DRAVELIN_SANITIZE)
  target_compile_options(dravelin_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(dravelin_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(DRAVELIN_TSAN)
  target_compile_options(dravelin_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(dravelin_sanitizers INTERFACE -fsanitize=thread)
endif()

function(dravelin_build_settings target)
  target_link_libraries(${target} PRIVATE dravelin_warnings dravelin_sanitizers)
endfunction()

# A layer's headers are found as "<folder>/<name>.h" through an include root that holds only that
# layer's folders, so a layer sees its own headers and those of the layers it links, never those of
# a layer above it: an include that points up does not compile.
function(dravelin_layer_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
