# tezconv_install_gzipped(SOURCE DESTINATION): installs SOURCE compressed, as SOURCE's name + .gz
# in DESTINATION, the way Debian ships manual pages and changelogs. The file is compressed at build
# time without its time stamp (gzip -n), so that two builds make the same package.
find_program(TEZCONV_GZIP gzip REQUIRED)

function(tezconv_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${TEZCONV_GZIP} -9 -n -f ${copy}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()
