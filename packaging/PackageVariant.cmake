# Read by cpack for each package it makes: chooses between the full package
# (the default) and the command-line tool alone (-D ZELMORA_PACKAGE=convert).
# Without the desktop program in the build, only the second can be made.

set(cli_description [=[
zelmora-convert converts text files written in legacy Arabic DOS and Mac-era
code pages (NAFITHA, SAKHR, ADOS, IBM, APTEC, ASMO406, AWORD) into the Windows
Arabic code page, Windows-1256, or into UTF-8, byte for byte. It reads files
or standard input, writes standard output, one joined file, or each copy next
to its file or into a folder, and never modifies its inputs.]=])

if(ZELMORA_PACKAGE STREQUAL "convert" OR NOT CPACK_ZELMORA_HAS_GUI)
  set(CPACK_COMPONENTS_ALL convert)
  set(CPACK_DEBIAN_PACKAGE_NAME zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${cli_description}
.
This package holds the command-line tool alone, without Qt; the package
zelmora holds it too, with the desktop program.")
  # Either package replaces the other: they install the same files.
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS zelmora)
  set(CPACK_DEBIAN_PACKAGE_REPLACES zelmora)
else()
  # Every component the build installs, including any without a name.
  set(CPACK_DEBIAN_PACKAGE_NAME zelmora)
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelmora rescues Arabic text written in legacy code pages. Open or drop a
file in the desktop program, pick its code page and read the converted text
at once; Save As writes the converted copy of the whole file. The interface
is in English or, mirrored, in Arabic.
.
${cli_description}")
  # Qt loads its X11/Wayland plugins at run time, so they are not found
  # among the program's libraries.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-noto-core")
  set(CPACK_DEBIAN_PACKAGE_PROVIDES zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS zelmora-convert)
  set(CPACK_DEBIAN_PACKAGE_REPLACES zelmora-convert)
endif()
