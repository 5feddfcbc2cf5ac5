#!/usr/bin/env python3
# Writes tests/core/data/shaping.json: HarfBuzz's own shaping (hb-shape, from libharfbuzz-bin)
# of a few strings per script, which the layout tests compare our shaped lines against.
# Run once after a font or HarfBuzz upgrade: python3 tools/make_shaping_fixture.py
import json, os, subprocess
N='/usr/share/fonts/truetype/noto/'
C='/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
cases=[
 ("Arabic joining and lam-alef", N+"NotoSansArabic-Regular.ttf",0,"ar","الإقصاءات"),
 ("Arabic with vowel marks", N+"NotoSansArabic-Regular.ttf",0,"ar","وكبّر وأقصِ"),
 ("Persian with a non-joiner", N+"NotoSansArabic-Regular.ttf",0,"fa","می‌گذاریم"),
 ("Hebrew", N+"NotoSansHebrew-Regular.ttf",0,"he","שלום"),
 ("Devanagari conjuncts and vowel signs", N+"NotoSansDevanagari-Regular.ttf",0,"hi","क्षेत्र सम्मान की"),
 ("Thai marks above and below", N+"NotoSansThai-Regular.ttf",0,"th","เป็นส่วนตัวของคุณ"),
 ("Latin kerning", N+"NotoSans-Regular.ttf",0,"en","AVATAR Wave To"),
 ("Japanese", C,0,"ja","芝刈り機を倒そう"),
]
out=[]
for name,f,face,lang,text in cases:
    r=subprocess.run(["hb-shape","--output-format=json","--no-glyph-names","--remove-default-ignorables","--font-file",f,"--face-index",str(face),"--language",lang,"--text",text],capture_output=True,text=True,check=True)
    g=json.loads(r.stdout)
    out.append({"name":name,"file":f,"face":face,"lang":lang,"text":text,"glyphs":[[x["g"],x["cl"],x["ax"],x["dx"],x["dy"]] for x in g]})
doc={"_about":"HarfBuzz's own shaping of these strings (hb-shape 6.0.0 --output-format=json --no-glyph-names --remove-default-ignorables, fonts of Debian 12's fonts-noto-core and fonts-noto-cjk): each glyph as [id, cluster, x advance, x offset, y offset] in font units, in display order. Remake with tools/make_shaping_fixture.py after a font or HarfBuzz upgrade.","cases":out}
lines=['{',' "_about": '+json.dumps(doc["_about"])+',',' "cases": [']
for i,c in enumerate(out):
    head={k:c[k] for k in ("name","file","face","lang","text")}
    body=json.dumps(head,ensure_ascii=False)[:-1]+', "glyphs": ['+', '.join(json.dumps(g) for g in c["glyphs"])+']}'
    lines.append('  '+body+(',' if i+1<len(out) else ''))
lines+=[' ]','}']
here=os.path.dirname(os.path.abspath(__file__))
open(os.path.join(here,'..','tests','core','data','shaping.json'),'w').write('\n'.join(lines)+'\n')
