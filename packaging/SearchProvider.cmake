# The desktop-search provider: started by the session bus on a search, registered with GNOME Shell
# and KRunner. Included from this folder's CMakeLists.txt.
install(FILES tolmwin-search-provider.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/search-providers)
install(FILES tolmwin-krunner.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/krunner/dbusplugins
        RENAME tolmwin.desktop)
# The bus starts the binary by its absolute path, known only at install time.
install(CODE "
  set(TOLMWIN_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tolmwin\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/org.tolm.SearchProvider.service.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/org.tolm.SearchProvider.service\" @ONLY)
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/org.tolm.SearchProvider.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")
")
