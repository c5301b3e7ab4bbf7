cat <<EOF > out
# not a comment $HOME
EOF
cat <<-'END'
	# kept $x
	END
cat << "Q"
a $b
Q
cat <<\W
# raw
W
x=1 # real
tr a b <<<word # here-string
cat 2>&1 <in
cat <<'E' | wc -l # count
$x
E
