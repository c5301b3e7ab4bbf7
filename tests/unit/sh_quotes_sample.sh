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
