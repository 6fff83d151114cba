#!/usr/bin/env python3
"""Writes a small drawing in Visio's XML form: one page of 4 x 2 inches with one filled rectangle of
2 x 1 inches in its middle (the fill colour is the second argument). libvisio reads it as it reads a
binary drawing, whatever the file is called."""
import sys


def vdx(path, fill="#FF0000"):
    text = f'''<?xml version="1.0" encoding="utf-8"?>
<VisioDocument xmlns="http://schemas.microsoft.com/visio/2003/core" xml:space="preserve">
 <Colors><ColorEntry IX="0" RGB="#000000"/><ColorEntry IX="1" RGB="#FFFFFF"/><ColorEntry IX="2" RGB="{fill}"/></Colors>
 <Pages>
  <Page ID="0" NameU="Page-1" Name="Page-1">
   <PageSheet><PageProps><PageWidth>4</PageWidth><PageHeight>2</PageHeight><PageScale>1</PageScale><DrawingScale>1</DrawingScale></PageProps></PageSheet>
   <Shapes>
    <Shape ID="1" Type="Shape">
     <XForm><PinX>2</PinX><PinY>1</PinY><Width>2</Width><Height>1</Height><LocPinX>1</LocPinX><LocPinY>0.5</LocPinY><Angle>0</Angle><FlipX>0</FlipX><FlipY>0</FlipY></XForm>
     <Line><LineWeight>0.01</LineWeight><LineColor>0</LineColor><LinePattern>1</LinePattern></Line>
     <Fill><FillForegnd>{fill}</FillForegnd><FillBkgnd>{fill}</FillBkgnd><FillPattern>1</FillPattern></Fill>
     <Geom IX="0"><NoFill>0</NoFill><NoLine>0</NoLine><NoShow>0</NoShow>
      <MoveTo IX="1"><X>0</X><Y>0</Y></MoveTo>
      <LineTo IX="2"><X>2</X><Y>0</Y></LineTo>
      <LineTo IX="3"><X>2</X><Y>1</Y></LineTo>
      <LineTo IX="4"><X>0</X><Y>1</Y></LineTo>
      <LineTo IX="5"><X>0</X><Y>0</Y></LineTo>
     </Geom>
    </Shape>
   </Shapes>
  </Page>
 </Pages>
</VisioDocument>
'''
    open(path, "w", encoding="utf-8").write(text)
if __name__ == "__main__":
    vdx(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "#FF0000")
