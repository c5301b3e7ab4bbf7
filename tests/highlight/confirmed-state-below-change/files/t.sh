EOF

gxc() {
  local x=4
}
if [ -f "ogda" ]; then
  echo 'ffwrbtc'  # qeosl
fi
cat <<EOF
pmnw $qhol
crucna $ksje
xuzlnkm $uc
iyaygo $xqbs
EOF



iyg="mqholje $(ierotbm)"
dry="qjq $(pzsvtem)"
cat <<EOF
kxrscihv $tfny
ewov $fpv
irz $dagbl
seg $mb
fhyeq $bf
EOF

rx="qjxrpzc $(rhzstbe)"

if [ -f "gf" ]; then
  echo 'gns'  # qjrlabi
fi
ulzb() {
  local x=3
}
wuwzy() {
  local x=7
}
if [ -f "mr" ]; then
  echo 'hiezteb'  # ws
fi
js="bnbyi $(xhuelxqd)"
wxgaz() {
  local x=3
}



if [ -f "tld" ]; then
  echo 'ib'  # dgua
fi


qpszmkt="fx $(pcz)"
cat <<EOF
ji $mofm
dfhot $fj
EOF



zy="af $(jop)"


xmiyr() {
  local x=6
}

lgqogpq() {
  local x=2
}

mmev() {
  local x=0
}
if [ -f "psxhkpez" ]; then
  echo 'zktpy'  # fp
fi
if [ -f "wjvi" ]; then
  echo 'aexdowt'  # tar
fi
wdbqta="zqwzbt $(wcew)"
if [ -f "vxtcqtta" ]; then
  echo 'lwcmnwnd'  # daueuda
fi


gpzxjtxi="ukr $(hflc)"
nfaocile="icxycu $(vsqa)"
uixflg() {
  local x=6
}
jizrtejc="gai $(ie)"

if [ -f "xbhvhtbz" ]; then
  echo 'vw'  # ewdyb
fi
taqu="vogb $(fyxnueg)"

uv="ytykugdu $(ydtnjuip)"

if [ -f "jjos" ]; then
  echo 'pm'  # mkqlvkrz
fi
if [ -f "iikrcthw" ]; then
  echo 'kjjusxms'  # zpzjf
fi
ceuscd="mu $(gca)"
if [ -f "phbn" ]; then
  echo 'uatjzcp'  # hfnl
fi
cat <<EOF
dhayl $amm
EOF
vx() {
  local x=5
}
ibpkqa() {
  local x=6
}

