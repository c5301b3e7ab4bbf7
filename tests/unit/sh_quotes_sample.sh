#!/bin/sh
# Constructs the shell syntax script once got wrong, checked against bash
# on every machine (the system's scripts may have none of them).
echo "a `basename \"$0\"` b"
name="`echo \"$1\" | tr a-z A-Z`"
echo "$(echo "x" && (cd / && pwd))" done
v=$( (echo a) ; echo ')' )
cat <<EOT
escaped \`date\` and \$HOME, `echo real`
EOT
cat <<'EOT'
kept `as is` "here
EOT
echo 'the end' "$name" "$v"
x='"'
echo "c ${x#\"} d"
echo ${x#\"}
echo ${x#\'} ${x%\`} ${x/\}/a} ${x:-\$(}
echo "${x#\`} ${x%\}} ${x:-\"\$(}"
y=$(echo ${x#\)} ${x#\(})
echo "$y" 'and the end'
cat <<A; cat <<B
first body
A
second body
B
cat <<A <<-B
first 'body
A
	second "body
	B
y=$(case $x in
a) echo a;;
(b) echo b;;
esac)
echo "after the case" 'and more'
x=$(( 1 << 2 ))
cat <<EOF | sed 's/<<x/y/'
body 'q
EOF
cat <<EOF >"$f"; cat <<EOF
one "x
EOF
two 'y
EOF
cat <<'A' <<"B" <<C
a "x
A
b 'y
B
c `z
C
f() {
  case "$1" in
    a|b) echo "ab" ;;
    (c) echo c ;;
    *) echo "other $(case $2 in x) echo x;; esac)" ;;
  esac
}
if true; then case a in a) echo yes;; esac; fi
while read l; do case $l in
  q) break;;
esac; done < /dev/null
echo case esac "in case" 'esac'
v=$(echo a; case b in b) echo "b)";; esac)
w=`case x in x) echo x;; esac`
echo 'the end'
