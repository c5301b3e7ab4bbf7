#!/usr/bin/env python3
"""Writes runtime/rgb.txt: the colour names ":highlight" understands beyond
the built-in ones, one "red green blue name" a line (the web's named
colours, and the greys 0 to 100 in both spellings)."""
import sys

NAMED = """
aliceblue f0f8ff antiquewhite faebd7 aqua 00ffff aquamarine 7fffd4
azure f0ffff beige f5f5dc bisque ffe4c4 blanchedalmond ffebcd
blueviolet 8a2be2 burlywood deb887 cadetblue 5f9ea0 chartreuse 7fff00
chocolate d2691e coral ff7f50 cornflowerblue 6495ed cornsilk fff8dc
crimson dc143c darkgoldenrod b8860b darkkhaki bdb76b darkolivegreen 556b2f
darkorange ff8c00 darkorchid 9932cc darksalmon e9967a darkseagreen 8fbc8f
darkslateblue 483d8b darkslategray 2f4f4f darkslategrey 2f4f4f
darkturquoise 00ced1 darkviolet 9400d3 deeppink ff1493 deepskyblue 00bfff
dimgray 696969 dimgrey 696969 dodgerblue 1e90ff firebrick b22222
floralwhite fffaf0 forestgreen 228b22 fuchsia ff00ff gainsboro dcdcdc
ghostwhite f8f8ff gold ffd700 goldenrod daa520 greenyellow adff2f
honeydew f0fff0 hotpink ff69b4 indianred cd5c5c indigo 4b0082 ivory fffff0
khaki f0e68c lavender e6e6fa lavenderblush fff0f5 lawngreen 7cfc00
lemonchiffon fffacd lightcoral f08080 lightgoldenrodyellow fafad2
lightpink ffb6c1 lightsalmon ffa07a lightseagreen 20b2aa lightskyblue 87cefa
lightslategray 778899 lightslategrey 778899 lightsteelblue b0c4de lime 00ff00
limegreen 32cd32 linen faf0e6 maroon 800000 mediumaquamarine 66cdaa
mediumblue 0000cd mediumorchid ba55d3 mediumpurple 9370db
mediumseagreen 3cb371 mediumslateblue 7b68ee mediumspringgreen 00fa9a
mediumturquoise 48d1cc mediumvioletred c71585 midnightblue 191970
mintcream f5fffa mistyrose ffe4e1 moccasin ffe4b5 navajowhite ffdead
navy 000080 navyblue 000080 oldlace fdf5e6 olive 808000 olivedrab 6b8e23
orangered ff4500 orchid da70d6 palegoldenrod eee8aa palegreen 98fb98
paleturquoise afeeee palevioletred db7093 papayawhip ffefd5 peachpuff ffdab9
peru cd853f pink ffc0cb plum dda0dd powderblue b0e0e6 rebeccapurple 663399
rosybrown bc8f8f royalblue 4169e1 saddlebrown 8b4513 salmon fa8072
sandybrown f4a460 seashell fff5ee sienna a0522d silver c0c0c0 skyblue 87ceeb
slategray 708090 slategrey 708090 snow fffafa springgreen 00ff7f
steelblue 4682b4 tan d2b48c teal 008080 thistle d8bfd8 tomato ff6347
turquoise 40e0d0 wheat f5deb3 whitesmoke f5f5f5 yellowgreen 9acd32
darkorange3 cd6600 orange3 cd8500 gold3 cdad00 firebrick3 cd2626
seagreen3 43cd80 steelblue3 4f94cd royalblue3 3a5fcd slateblue3 6959cd
"""

def main(out):
    words = NAMED.split()
    rows = []
    for name, hexv in zip(words[0::2], words[1::2]):
        r, g, b = int(hexv[0:2], 16), int(hexv[2:4], 16), int(hexv[4:6], 16)
        rows.append((r, g, b, name))
    for n in range(101):
        v = round(n * 255 / 100)
        rows.append((v, v, v, "grey%d" % n))
        rows.append((v, v, v, "gray%d" % n))
    with open(out, "w") as f:
        f.write("! Colour names for :highlight: red green blue name.\n")
        for r, g, b, name in rows:
            f.write("%3d %3d %3d\t\t%s\n" % (r, g, b, name))

main(sys.argv[1] if len(sys.argv) > 1 else "runtime/rgb.txt")
