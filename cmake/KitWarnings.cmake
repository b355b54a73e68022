# One set of warnings for every build, native and cross-compiled alike.
option(KIT_WERROR "Treat warnings as errors" ON)

function(kit_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wformat=2
    -Wundef -Wcast-qual)
  if(KIT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
