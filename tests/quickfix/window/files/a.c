/* Five short text lines, of which only the third contains x. */
a1
a2
a3 has x
a4
a5
