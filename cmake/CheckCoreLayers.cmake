# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the core libraries reach for the windows: a file under src/core that includes a header of
# QtGui or QtWidgets, or a core library that links a Qt module other than Qt6::Core. Qt's include root is
# the same for every module, so <QtWidgets/QWidget> would compile in the core all the same; hence this
# look at the includes. Run by the test core_layers:
#   cmake -DSOURCE_DIR=<the source folder> -DQT_HEADERS=<Qt's include root>
#         -DLINKS=<library>=<its links, joined by |>,... -P cmake/CheckCoreLayers.cmake
set(failures)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/core/*.cpp ${SOURCE_DIR}/src/core/*.h)
list(SORT files)
foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
        # Named with its module (<QtGui/QColor>, <QtWidgets>), or by its class alone (<QColor>, <qcolor.h>).
        if(header MATCHES "^Qt(Gui|Widgets)(/|$)" OR EXISTS ${QT_HEADERS}/QtGui/${header}
           OR EXISTS ${QT_HEADERS}/QtWidgets/${header})
            list(APPEND failures "${file} includes <${header}>, a header of the windows' Qt modules")
        endif()
    endforeach()
endforeach()
if(NOT EXISTS ${QT_HEADERS}/QtGui/QColor)
    list(APPEND failures "Qt's headers are not in ${QT_HEADERS}: no include can be checked")
endif()

string(REPLACE "," ";" libraries "${LINKS}")
foreach(entry ${libraries})
    string(REGEX REPLACE "=.*" "" library "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" links "${entry}")
    string(REPLACE "|" ";" links "${links}")
    foreach(link ${links})
        if(link MATCHES "^Qt6?::" AND NOT link MATCHES "^Qt6?::Core$")
            list(APPEND failures "${library} links ${link}; the core libraries link Qt6::Core only")
        elseif(link MATCHES "^orvanta_(gui|startup)$")
            list(APPEND failures "${library} links ${link}, a library of the windows")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files of src/core include no header of QtGui or QtWidgets; ${LINKS}")
