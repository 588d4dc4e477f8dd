# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS). CPack's Debian generator
# writes a postinst and a postrm that call ldconfig for every shared library below /usr/lib,
# private folders included; the engine in /usr/lib/corvane is found through the programs' run
# path, not through the linker's cache, and Debian runs ldconfig by trigger anyway. The package
# is built again without those two scripts, bytes of every other member unchanged.
foreach (package IN LISTS CPACK_PACKAGE_FILES)
    if (NOT package MATCHES "\\.deb$")
        continue()
    endif()

    set (tree ${CPACK_TOPLEVEL_DIRECTORY}/deb-without-ldconfig)
    file (REMOVE_RECURSE ${tree})
    execute_process (COMMAND dpkg-deb -R ${package} ${tree} RESULT_VARIABLE result)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "dpkg-deb could not unpack ${package}")
    endif()

    foreach (script postinst postrm)
        set (path ${tree}/DEBIAN/${script})
        if (EXISTS ${path})
            file (READ ${path} text)
            # Only the generated scripts go: their one command is ldconfig.
            string (REGEX REPLACE "#![^\n]*\n|set -e\n|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n|[ \t]*ldconfig\n|fi\n|[ \t\n]" "" rest "${text}")
            if (rest STREQUAL "")
                file (REMOVE ${path})
            else()
                message (FATAL_ERROR "${package}: ${script} does more than call ldconfig; left as it is")
            endif()
        endif()
    endforeach()

    execute_process (COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${package} RESULT_VARIABLE result OUTPUT_QUIET)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "dpkg-deb could not pack ${package} again")
    endif()
    file (REMOVE_RECURSE ${tree})
endforeach()
