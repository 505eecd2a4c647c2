"""Where a process's memory goes (for the roll benchmark's --profile; not a test).

smaps_kinds(pid) sums the PSS and the anonymous memory of each kind of mapping:
the malloc heap, other anonymous mappings (the executable ones hold the code the
JavaScript and shader compilers made), thread stacks, shared memory, and the
code and data of the big libraries (WebKit, JavaScriptCore, Mesa, LLVM).
Unnamed anonymous mappings are told apart by the reservation they sit in: the
malloc arenas of threads other than the main one (64 MiB, aligned to 64 MiB),
the reservations of many GiB that JavaScriptCore's allocator takes (the
JavaScript heap and the memory WebKit's own allocator hands out) and the rest
(glibc's separately mapped large blocks, among them what Mesa allocates for big
textures and render buffers).

GL_PROBE, run in the page before the 3D library loads, follows the WebGL calls
that hold memory: textures (each level's width x height x 4 bytes), buffers and
render buffers, by the object they belong to, so the live bytes are known at
any time; and the WebGL contexts and 2D canvases the page makes (canvases are
held weakly: the ones counted are the ones not yet collected).
"""

import re

HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$")

LIBRARIES = [
    ("WebKit", re.compile(r"libwebkit2gtk")),
    ("JavaScriptCore", re.compile(r"libjavascriptcoregtk")),
    ("LLVM", re.compile(r"libLLVM")),
    ("Mesa", re.compile(r"(swrast|gallium|dri|libGL|libEGL|libgbm|libglapi)")),
]


def kind_of(path, perms):
    if not path:
        return "anonymous, executable" if "x" in perms else "anonymous"
    if path == "[heap]":
        return "malloc heap"
    if path.startswith("[stack") or path.startswith("[anon:stack"):
        return "stacks"
    if path.startswith("[anon:"):
        return path
    if path.startswith("["):
        return "kernel"
    if "memfd:" in path or path.startswith("/dev/shm") or path.startswith("/SYSV"):
        return "shared memory"
    for name, pattern in LIBRARIES:
        if pattern.search(path):
            return name
    return "other files"


ARENA = 64 << 20  # glibc's HEAP_MAX_SIZE on 64-bit machines
CAGE = 1 << 30  # reservations this large are JavaScriptCore's


def smaps_kinds(pid):
    """{kind: [pss_kib, anonymous_kib, mappings]} of one process."""
    mappings = []  # [start, end, kind, unnamed, pss, anonymous]
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            header = HEADER.match(line)
            if header:
                start, end = (int(x, 16) for x in line.split(" ", 1)[0].split("-"))
                path = header.group(2).strip()
                mappings.append([start, end, kind_of(path, header.group(1)), not path, 0, 0])
            elif mappings and line.startswith("Pss:"):
                mappings[-1][4] += int(line.split()[1])
            elif mappings and line.startswith("Anonymous:"):
                mappings[-1][5] += int(line.split()[1])
    # An arena: unnamed mappings that cover one 64 MiB block, aligned to it, exactly.
    blocks = {}
    for mapping in mappings:
        if mapping[2] in ("anonymous", "anonymous, executable"):
            blocks.setdefault(mapping[0] // ARENA, []).append(mapping)
    for block, members in blocks.items():
        covered = block * ARENA
        for member in members:
            covered = member[1] if member[0] == covered else -1
        if covered == (block + 1) * ARENA:
            for member in members:
                member[2] = "malloc arenas (threads)"
    # Runs of contiguous unnamed mappings: a run of a GiB or more is JavaScriptCore's.
    run = []
    for mapping in mappings + [None]:
        if mapping is not None and mapping[3] and run and run[-1][1] == mapping[0]:
            run.append(mapping)
            continue
        if run and run[-1][1] - run[0][0] >= CAGE:
            for member in run:
                if member[2] == "anonymous":  # not an arena
                    member[2] = "JS/WebKit allocator"
        run = [mapping] if mapping is not None and mapping[3] else []
    kinds = {}
    for _, _, kind, _, pss, anonymous in mappings:
        figures = kinds.setdefault(kind, [0, 0, 0])
        figures[0] += pss
        figures[1] += anonymous
        figures[2] += 1
    return kinds


GL_PROBE = r"""
if (!window.__probe) {
  const probe = window.__probe = {contexts: 0, canvases: [], live: {texture: new Map(), buffer: new Map(),
                                  renderbuffer: new Map()}, calls: {}};
  const state = new WeakMap();  // context -> {unit, bound}
  const of = (gl) => {
    let s = state.get(gl);
    if (!s) state.set(gl, s = {unit: 0, bound: new Map()});
    return s;
  };
  const count = (name) => { probe.calls[name] = (probe.calls[name] || 0) + 1; };
  const levelsOf = (object) => {
    let levels = probe.live.texture.get(object);
    if (!levels) probe.live.texture.set(object, levels = new Map());
    return levels;
  };
  const faceTarget = (gl, target) =>
    target >= gl.TEXTURE_CUBE_MAP_POSITIVE_X && target <= gl.TEXTURE_CUBE_MAP_NEGATIVE_Z ? gl.TEXTURE_CUBE_MAP : target;
  const boundTexture = (gl, target) => of(gl).bound.get('t' + of(gl).unit + ':' + faceTarget(gl, target));
  const wrap = (kind, name, after) => {
    const original = kind.prototype[name];
    if (!original) return;
    kind.prototype[name] = function (...args) {
      count(name);
      const result = original.apply(this, args);
      after.call(this, args, result);
      return result;
    };
  };
  for (const kind of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!kind) continue;
    for (const name of ['compileShader', 'linkProgram', 'createTexture', 'createBuffer', 'createProgram',
                        'texSubImage2D'])
      wrap(kind, name, () => {});
    wrap(kind, 'activeTexture', function ([unit]) { of(this).unit = unit - this.TEXTURE0; });
    wrap(kind, 'bindTexture', function ([target, texture]) { of(this).bound.set('t' + of(this).unit + ':' + target, texture); });
    wrap(kind, 'bindBuffer', function ([target, buffer]) { of(this).bound.set('b' + target, buffer); });
    wrap(kind, 'bindRenderbuffer', function ([target, rb]) { of(this).bound.set('r' + target, rb); });
    wrap(kind, 'texImage2D', function (args) {
      const texture = boundTexture(this, args[0]);
      if (!texture) return;
      let width, height;
      if (args.length >= 8) { width = args[3]; height = args[4]; }
      else { const s = args[5]; width = s.videoWidth || s.naturalWidth || s.width; height = s.videoHeight || s.naturalHeight || s.height; }
      levelsOf(texture).set(args[0] + ':' + args[1], width * height * 4);
    });
    wrap(kind, 'texStorage2D', function ([target, levels, format, width, height]) {
      const texture = boundTexture(this, target);
      if (!texture) return;
      let bytes = 0;
      for (let l = 0; l < levels; l++) bytes += Math.max(1, width >> l) * Math.max(1, height >> l) * 4;
      levelsOf(texture).set('storage', bytes * (target === this.TEXTURE_CUBE_MAP ? 6 : 1));
    });
    wrap(kind, 'generateMipmap', function ([target]) {
      const texture = boundTexture(this, target);
      if (!texture) return;
      const levels = levelsOf(texture);
      let base = 0;
      for (const [key, bytes] of levels) if (key.endsWith(':0')) base += bytes;
      levels.set('mipmaps', Math.round(base / 3));
    });
    wrap(kind, 'bufferData', function ([target, data]) {
      const buffer = of(this).bound.get('b' + target);
      if (buffer) probe.live.buffer.set(buffer, typeof data === 'number' ? data : data.byteLength);
    });
    const storage = function ([target, a, b, c, d]) {
      const rb = of(this).bound.get('r' + target);
      const samples = d === undefined ? 1 : Math.max(1, a);
      const [width, height] = d === undefined ? [b, c] : [c, d];
      if (rb) probe.live.renderbuffer.set(rb, width * height * 4 * samples);
    };
    wrap(kind, 'renderbufferStorage', storage);
    wrap(kind, 'renderbufferStorageMultisample', storage);
    wrap(kind, 'deleteTexture', ([t]) => probe.live.texture.delete(t));
    wrap(kind, 'deleteBuffer', ([b]) => probe.live.buffer.delete(b));
    wrap(kind, 'deleteRenderbuffer', ([r]) => probe.live.renderbuffer.delete(r));
  }
  const getContext = HTMLCanvasElement.prototype.getContext;
  const seen = new WeakSet();
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const context = getContext.call(this, type, ...rest);
    if (context && !seen.has(this)) {
      seen.add(this);
      if (type === '2d') probe.canvases.push(new WeakRef(this));
      else probe.contexts += 1;
    }
    return context;
  };
}
const mib = (n) => Math.round(n / 1048576 * 10) / 10;
const sum = (map, each = (v) => v) => { let s = 0; for (const v of map.values()) s += each(v); return s; };
const levels = (m) => { let s = 0; for (const v of m.values()) s += v; return s; };
let canvasBytes = 0, canvases = 0;
for (const ref of window.__probe.canvases) {
  const c = ref.deref();
  if (c) { canvases += 1; canvasBytes += c.width * c.height * 4; }
}
const live = window.__probe.live;
return {
  contexts: window.__probe.contexts,
  textures: live.texture.size, textureMiB: mib(sum(live.texture, levels)),
  buffers: live.buffer.size, bufferMiB: mib(sum(live.buffer)),
  renderbuffers: live.renderbuffer.size, renderbufferMiB: mib(sum(live.renderbuffer)),
  canvases, canvasMiB: mib(canvasBytes),
  calls: window.__probe.calls,
};
"""
