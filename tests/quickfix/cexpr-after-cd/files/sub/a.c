/* Its one word differs from that of a.c one directory up. */
below
