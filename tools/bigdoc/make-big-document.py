#!/usr/bin/env python3
# Writes a large application document for measuring open and close: one page whose scroll view holds one column of
# rows (each a container with a text), led by a button whose script reads the last text.
#   make-big-document.py [--components N] [--out FILE]    (N: 200000 by default; FILE: stdout by default)
import argparse, json, sys

parser = argparse.ArgumentParser()
parser.add_argument('--components', type=int, default=200000)
parser.add_argument('--out')
args = parser.parse_args()

next_id = 1


def node(kind, alias=None, **props):
    global next_id
    n = {'componentType': kind, 'componentId': next_id}
    next_id += 1
    if alias:
        n['componentAlias'] = alias
    n.update(props)
    return n


app = node('AppT', appId='bigDocument', appName='大文档', initialRoute='/')
page = node('PageT', 'home', routerPath='/')
scroll = node('SingleChildScrollViewT')
column = node('ColumnT', crossAxisAlignment='stretch')
button = node('RaisedButtonT', 'readLast', child=node('TextT', data='读最后一个'))
# App, page, scroll view, column, the button and its text come first; each row adds two.
rows = max(1, (args.components - 6) // 2)
children = [button]
for r in range(rows):
    text = node('TextT', 'lastText' if r == rows - 1 else None, data='第%d行' % r)
    children.append(node('ContainerT', child=text))
column['children'] = children
scroll['child'] = column
page['child'] = scroll
page['sourceCode'] = "__readLast_onPressed() {\n  print('最后一个：' + lastText.data);\n}"
app['pageList'] = [page]

text = json.dumps(app, ensure_ascii=False, separators=(',', ':'))
if args.out:
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(text)
else:
    sys.stdout.write(text)
print('%d components, %d bytes' % (next_id - 1, len(text.encode('utf-8'))), file=sys.stderr)
