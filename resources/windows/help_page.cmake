# Copies the help page IN to OUT with its icons' pictures named as PNG files: the Windows
# build's Qt reads no SVG.
file(READ ${IN} page)
string(REGEX REPLACE "(src=\"images/[^\"]*)\\.svg\"" "\\1.png\"" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
