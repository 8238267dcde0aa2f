# The German guide and its pictures of the window, installed beside the program on
# both systems. The pictures come from the program itself: scripts/guide-screenshots.sh.
set(MORVEK_GUIDE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/Anleitung.html
    ${CMAKE_CURRENT_LIST_DIR}/Anleitung-Fenster.png
    ${CMAKE_CURRENT_LIST_DIR}/Anleitung-Fenster-neu.png)
