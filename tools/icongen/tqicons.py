#!/usr/bin/python3
"""Writes the stand-in's icon font for the host: the glyphs of its glyph map, cut from the Material icon font.

fixtures/devserver/admin/tqicons.json names each glyph and its code point; MATERIAL names the Material icon that
draws it. The font's family is the map's "font_family".

    tools/icongen/tqicons.py            # rewrites fixtures/devserver/admin/tqicons.ttf

The client's built-in glyph map and font (src/host/assets/fonts/), which it uses when the bucket serves none, are
copies of the stand-in's.
"""
import json
import os
import re
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
GLYPH_MAP = os.path.join(ROOT, 'fixtures/devserver/admin/tqicons.json')
OUT = os.path.join(ROOT, 'fixtures/devserver/admin/tqicons.ttf')
BUILT_IN = os.path.join(ROOT, 'src/host/assets/fonts')
MATERIAL_FONT = '/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf'
MATERIAL_CSS = '/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css'
# Glyph-map name to the Material icon drawn for it.
MATERIAL = {'home': 'home', 'setting': 'settings', 'workbench': 'dashboard', 'overview': 'insights',
            'goods': 'shopping_cart', 'category': 'category', 'inventory': 'inventory', 'coupon': 'local_offer',
            'member': 'card_membership', 'mall': 'store', 'report': 'assessment', 'shift': 'receipt_long',
            'cashier': 'point_of_sale', 'finance': 'account_balance'}


def material_code_points():
    css = open(MATERIAL_CSS, encoding='utf-8').read()
    return {m.group(1): int(m.group(2), 16)
            for m in re.finditer(r'\.material-icons\.([a-z0-9_]+):before\s*\{\s*content:\s*"\\([0-9a-f]+)"', css)}


def main():
    glyphs = json.load(open(GLYPH_MAP, encoding='utf-8'))
    family = glyphs['font_family']
    wanted = {g['unicode_decimal']: MATERIAL[g['name']] for g in glyphs['glyphs']}
    points = material_code_points()
    source = TTFont(MATERIAL_FONT)
    cmap = source.getBestCmap()
    drawn = {code: cmap[points[name]] for code, name in wanted.items()}

    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ['*']
    options.notdef_outline = True
    cutter = subset.Subsetter(options)
    cutter.populate(glyphs=sorted(set(drawn.values())))
    cutter.subset(source)

    for table in source['cmap'].tables:
        table.cmap = dict(drawn) if table.isUnicode() else {}
    names = source['name']
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(family + '-Regular', record.nameID, record.platformID, record.platEncID, record.langID)
    source.save(OUT)
    for path in (GLYPH_MAP, OUT):
        shutil.copyfile(path, os.path.join(BUILT_IN, os.path.basename(path)))


if __name__ == '__main__':
    main()
