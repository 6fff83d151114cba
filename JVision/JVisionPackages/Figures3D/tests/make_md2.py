"""Writes a small Quake II model (.md2) from the format's public layout: a tetrahedron of four
vertices and four triangles in one frame, with a 4 x 4 skin size and texture coordinates.
Usage: make_md2.py <path>"""
import struct
import sys

verts = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
tris = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
st = [(0, 0), (4, 0), (0, 4), (4, 4)]
n_xyz, n_st, n_tris, n_frames = len(verts), len(st), len(tris), 1
frame_size = 40 + 4 * n_xyz
ofs_skins = 68
ofs_st = ofs_skins
ofs_tris = ofs_st + 4 * n_st
ofs_frames = ofs_tris + 12 * n_tris
ofs_glcmds = ofs_frames + frame_size * n_frames
ofs_end = ofs_glcmds + 4  # one OpenGL command word: the list's end
header = struct.pack('<4s16i', b'IDP2', 8, 4, 4, frame_size, 0, n_xyz, n_st, n_tris, 1, n_frames,
                     ofs_skins, ofs_st, ofs_tris, ofs_frames, ofs_glcmds, ofs_end)
body = b''.join(struct.pack('<2h', s, t) for s, t in st)
body += b''.join(struct.pack('<6h', a, b, c, a, b, c) for a, b, c in tris)
body += struct.pack('<3f3f16s', 1 / 255, 1 / 255, 1 / 255, -0.25, -0.25, -0.25, b'frame1')
body += b''.join(struct.pack('<4B', x, y, z, 0) for x, y, z in verts)
body += struct.pack('<i', 0)
with open(sys.argv[1], 'wb') as f:
    f.write(header + body)
