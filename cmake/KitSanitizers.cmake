# KIT_SANITIZE: comma-separated list handed to -fsanitize (address,undefined or thread).
set(KIT_SANITIZE "" CACHE STRING "Sanitizers for the whole build")
if(KIT_SANITIZE)
  add_compile_options(-fsanitize=${KIT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KIT_SANITIZE})
endif()
