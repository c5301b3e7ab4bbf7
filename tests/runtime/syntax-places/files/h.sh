cat <<EOF > out.txt
body $HOME text
EOF
cat <<- 'END' | grep x # note
	literal $x
	END
cat <<\W
w
W
echo done
cat <<EOF
plain
EOF
