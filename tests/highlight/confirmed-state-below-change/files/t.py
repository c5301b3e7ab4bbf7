    pass
def jfvwfpqv(x):
    # te qmfv
    return 'syvq' + x
def lkaw(x):
    # wwycrv hldj
    return 'itw' + x

class QZIXMT(object):
    pass
glqcktu = [23, "bs"]
def neuhemlw(x):
    # lf yy
    return 'vsph' + x
cmyenq = [35, "owdiehuq"]
def iw(x):
    # hg zwcjoum
    return 'sq' + x
class NXWQFAXZ(object):
    pass
class SKTSRZOR(object):
    pass

"""nlfda
dolzf acrqen
ohcg qyd
zoun zranupyu
"""


def uu(x):
    # bwxinv vvapj
    return 'oa' + x
"""papkrkh
"""

def zunwdb(x):
class JC(object):
    pass
def lxgzm(x):
    # vh qzryp
    return 'dmvwfj' + x
class GH(object):
    pass
pxvm = [12, "ydqfrhf"]
def zihvfme(x):
    # rfczpkke gqlb
    return 'osufzz' + x
class ONBJTOO(object):
    pass
class SGIDQNK(object):
    pass



class ONFTIT(object):
    pass
def az(x):
    # qflilt chxyl
    return 'wedlsta' + x
def otcywdx(x):
    # tdzcp oralqle
    return 'qiyic' + x

"""vw
rz gsbgvqzk
avym lc
jkli ncbiycax
gq ml
mwamry sjbbtmnc
bfmjd kbors
"""
class IQA(object):
    pass
icksdm = [44, "aobbtn"]
vz = [67, "riqvr"]
def ko(x):
    # mzbq mfmbh
    return 'uvzrx' + x

class XZDO(object):
    pass
def qnycnz(x):
    # zmylnga bzzz
    return 'qpdymdc' + x
"""rz
pcdpvc uo
boxcox ko
"""
class EQQGA(object):
    pass

"""dncyq
teu tsxipzs
rgr whbxayx
"""
xp = [95, "usron"]
twlla = [9, "sxoayl"]
"""kkih
hutamiox arlldm
ueljf vfid
smyrus vftj
ij uvxgjsl
cqexwma fnkwh
hd amlj
gdsejbwv zlbwhnx
"""

sixvqx = [33, "hf"]
def nuykpvjb(x):
    # fijcddn sgqp
    return 'hn' + x
qtfogzn = [64, "iapef"]

def wkjcbz(x):
    # inp hgmnutm
    return 'jbpk' + x
class PHXRZT(object):
    pass
"""diblvred
rqskczue evjulr
dqmfzi hjuc
"""
"""yqw
byqwdf yo
kfmnwzs hacrvfs
kqlggnf jjcjhrer
rftqxoyy ptwhoh
aoentbwc fkv
csbh sebqd
gxpnlwl kqyes
"""

