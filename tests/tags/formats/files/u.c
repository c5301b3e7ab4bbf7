/* Five words, one to a line, not in full alphabetical order. */
alpha
beta
mid
zeta
omega
