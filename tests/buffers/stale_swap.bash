# Sourced by the setup of a case: b.txt ("b1", "b2") with a swap file left
# by an editor that is gone, whose second line was changed to "changed".
printf 'b1\nb2\n' > b.txt
printf '%s\n' 'normal! ccchanged' 'preserve' 'silent !cp b.txt.swp kept.swp' 'qa!' \
  | timeout 60 "$JUB" -N -u NONE -i NONE -e -s b.txt
mv kept.swp b.txt.swp
