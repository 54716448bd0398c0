// The program's 800 x 600 picture as a careful WebGL 2 programmer draws it, the
// benchmark's measure of what a page can do: one static mesh, one indexed draw per cube,
// uniforms set when they change, nothing allocated per frame. Initial camera, no input.
'use strict';

// The program's numbers: its cube block, initial camera, projection, fog, text screen and meter.
const kWidth = 800, kHeight = 600;
const kCameraPosition = [0, 0, 7], kCameraYaw = 0, kCameraPitch = 0;  // degrees
const kFieldOfView = 0.7853982, kNear = 0.1, kFar = 100;
const kGrey = 128 / 255;  // clear colour and fog colour, 0xFF808080
const kFogDensity = 0.1;  // equation 1, exponential
const kSpinDegreesPerSecond = 90;
const kDegToRad = 0.017453292;
const kTextScreen = [800, 600];  // the font's fixed screen, stretched over the canvas
const kCell = [11, 16];          // glyph advance and row height on that screen
const kGlyph = 16;               // side of a glyph quad
const kLongestRate = 10;         // characters the rate text can have

const query = new URLSearchParams(window.location.search);
// As on the program's page: synchronization=N draws unpaced, clock=frozen stops the clock.
const unpaced = (query.get('synchronization') || '').toUpperCase().startsWith('N');
const frozenClock = query.get('clock') === 'frozen';
// asks=1: also what the program asks of whatever draws its picture, so that the benchmark
// can tell what those asks cost from what the program's page costs of its own: a drawing
// buffer kept after it is shown (a screenshot reads the frame on the screen), textures with
// alpha (the colour key), 32-byte vertices (the normals lighting needs), both textures on
// one unit (the one texture stage), fog density and colour as values (render states the
// program may set at any draw) and one draw per character (the font moves each glyph).
const asks = query.get('asks') === '1';

// The frame counter the program's page keeps, under the same name, so that one reader counts both.
var Module = {korvalenFrames: 0};

const f32 = Math.fround;

// Direct3D's row-vector matrices (p' = p M) in their row-major layout, which
// GL reads, untransposed, as the same transform on column vectors.
function Multiply(a, b) {
  const r = new Float32Array(16);
  for (let i = 0; i < 4; ++i)
    for (let j = 0; j < 4; ++j)
      r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
  return r;
}

function ViewMatrix() {
  // T(-position) Ry(yaw) Rx(pitch) S, S flipping z into left-handed view space.
  const [x, y, z] = kCameraPosition;
  const cy = Math.cos(kCameraYaw * kDegToRad), sy = Math.sin(kCameraYaw * kDegToRad);
  const cp = Math.cos(kCameraPitch * kDegToRad), sp = Math.sin(kCameraPitch * kDegToRad);
  const translate = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1]);
  const turnY = new Float32Array([cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1]);
  const turnX = new Float32Array([1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1]);
  const flip = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1]);
  return Multiply(Multiply(translate, Multiply(turnY, turnX)), flip);
}

// Direct3D clips depth to [0, w] and puts pixel centres on integers: depth
// goes to GL's [-w, w] and everything half a pixel right and down, as the
// program's device does, so that edges and texels land where its do.
function ForGl(projection) {
  const adjust = new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1 / kWidth, -1 / kHeight, -1, 1]);
  return Multiply(projection, adjust);
}

function PerspectiveProjection() {
  const yScale = f32(1 / Math.tan(f32(kFieldOfView / 2)));
  const m = new Float32Array(16);
  m[0] = yScale / f32(kWidth / kHeight);
  m[5] = yScale;
  m[10] = kFar / (kFar - kNear);
  m[11] = 1;
  m[14] = -kNear * kFar / (kFar - kNear);
  return ForGl(m);
}

function TextProjection() {
  // Left-handed off-centre orthographic: x 0..800, y 0..600 (up), z -1..1 onto depth 0..1.
  const m = new Float32Array(16);
  m[0] = 2 / kTextScreen[0];
  m[5] = 2 / kTextScreen[1];
  m[10] = 0.5;
  m[12] = -1;
  m[13] = -1;
  m[14] = 0.5;
  m[15] = 1;
  return ForGl(m);
}

// The cube of edge 2: per face four corners (x, y, z, u, v) in strip order,
// drawn as two indexed triangles. Every face shows the whole texture.
const kCubeVertices = new Float32Array([
  -1, -1, 1, 0, 1, 1, -1, 1, 1, 1, -1, 1, 1, 0, 0, 1, 1, 1, 1, 0,         // front
  -1, -1, -1, 1, 1, -1, 1, -1, 1, 0, 1, -1, -1, 0, 1, 1, 1, -1, 0, 0,     // back
  -1, 1, -1, 0, 0, -1, 1, 1, 0, 1, 1, 1, -1, 1, 0, 1, 1, 1, 1, 1,         // top
  -1, -1, -1, 1, 0, 1, -1, -1, 0, 0, -1, -1, 1, 1, 1, 1, -1, 1, 0, 1,     // bottom
  1, -1, -1, 1, 1, 1, 1, -1, 1, 0, 1, -1, 1, 0, 1, 1, 1, 1, 0, 0,         // right
  -1, -1, -1, 0, 1, -1, -1, 1, 1, 1, -1, 1, -1, 0, 0, -1, 1, 1, 1, 0,     // left
]);

// The cube's vertices as the program gives them: (x, y, z, nx, ny, nz, u, v), 32 bytes.
function WithNormals(vertices) {
  const out = new Float32Array(vertices.length / 5 * 8);
  for (let face = 0; face < 6; ++face) {
    // The face's normal is the mean of its corners on a cube about the origin.
    const normal = [0, 1, 2].map(c => [0, 1, 2, 3].reduce((sum, k) => sum + vertices[5 * (4 * face + k) + c], 0) / 4);
    for (let k = 0; k < 4; ++k) {
      const v = 4 * face + k;
      out.set([...vertices.subarray(5 * v, 5 * v + 3), ...normal, ...vertices.subarray(5 * v + 3, 5 * v + 5)], 8 * v);
    }
  }
  return out;
}

// With asks=1: the font's static quads, one per glyph of codes 32 to 127, at the origin
// in strip order (bottom-left, top-left, bottom-right, top-right); each character moves its own.
function GlyphQuads() {
  const vertices = new Float32Array(96 * 16);
  for (let glyph = 0; glyph < 96; ++glyph) {
    const cx = glyph % 16, cy = Math.floor(glyph / 16);
    const left = cx / 16, right = (cx + 1) / 16, top = cy / 16, bottom = (cy + 1) / 16;
    vertices.set([0, 0, left, bottom, 0, kGlyph, left, top, kGlyph, 0, right, bottom, kGlyph, kGlyph, right, top],
                 16 * glyph);
  }
  return vertices;
}

function QuadIndices(quads) {
  const indices = new Uint16Array(6 * quads);
  for (let q = 0; q < quads; ++q) indices.set([0, 1, 2, 2, 1, 3].map(i => 4 * q + i), 6 * q);
  return indices;
}

// The block: x across, y up, z from near to far, the program's order.
const kCells = [];
for (const x of [-6, -2, 2, 6])
  for (const y of [-2, 2])
    for (let z = -4; z >= -32; z -= 4) kCells.push([x, y, z]);

const kCubeVertexShader = `#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform vec2 uSpin;  // cos, sin of the angle about the cube's vertical axis
uniform vec3 uCell;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vTexCoord;
out float vEyeDepth;
void main() {
    vec3 turned = vec3(aPosition.x * uSpin.x + aPosition.z * uSpin.y, aPosition.y,
                       aPosition.z * uSpin.x - aPosition.x * uSpin.y);
    vec4 eye = uView * vec4(turned + uCell, 1.0);
    gl_Position = uProjection * eye;
    vEyeDepth = abs(eye.z);
    vTexCoord = aTexCoord;
}`;

const kCubeFragmentShader = `#version 300 es
precision highp float;
in vec2 vTexCoord;
in float vEyeDepth;
uniform sampler2D uTexture;
${asks ? 'uniform float uFogDensity;\nuniform vec3 uFogColor;' : ''}
out vec4 fragColor;
void main() {
    vec3 texel = texture(uTexture, vTexCoord).rgb;
    float f = clamp(exp(-${asks ? 'uFogDensity' : kFogDensity.toFixed(6)} * vEyeDepth), 0.0, 1.0);
    fragColor = vec4(mix(${asks ? 'uFogColor' : `vec3(${kGrey.toFixed(8)})`}, texel, f), 1.0);
}`;

const kTextVertexShader = `#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
uniform mat4 uProjection;
${asks ? 'uniform vec2 uShift;  // the character\'s place' : ''}
out vec2 vTexCoord;
void main() {
    gl_Position = uProjection * vec4(aPosition${asks ? ' + uShift' : ''}, 0.0, 1.0);
    vTexCoord = aTexCoord;
}`;

// Texel times the white vertex colour, alpha 1: the blend below makes it a screen blend.
const kTextFragmentShader = `#version 300 es
precision highp float;
in vec2 vTexCoord;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uFont, vTexCoord).rgb, 1.0);
}`;

function Program(gl, vertexSource, fragmentSource) {
  const program = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentSource]]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  return program;
}

// A vertex array over interleaved (2 or 3 position floats, 3 normal floats where
// `normals` says, u, v) and its index buffer. The normals are there, never read.
function VertexArray(gl, positionSize, vertices, indices, usage, normals = false) {
  const array = gl.createVertexArray();
  gl.bindVertexArray(array);
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, vertices, usage);
  const uvAt = positionSize + (normals ? 3 : 0), stride = 4 * (uvAt + 2);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, positionSize, gl.FLOAT, false, stride, 0);
  gl.enableVertexAttribArray(1);
  gl.vertexAttribPointer(1, 2, gl.FLOAT, false, stride, 4 * uvAt);
  gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
  gl.bindVertexArray(null);
  return {array, buffer};
}

// The image decoded as the program's page decodes it (no colour management),
// on texture unit `unit` with its full mip chain and trilinear filtering.
// With asks=1 it keeps an alpha channel, as the colour-keyed textures of the program.
async function Texture(gl, unit, name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const image = await createImageBitmap(await response.blob(),
                                        {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  const levels = Math.floor(Math.log2(Math.max(image.width, image.height))) + 1;
  const texture = gl.createTexture();
  gl.activeTexture(gl.TEXTURE0 + unit);
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texStorage2D(gl.TEXTURE_2D, levels, asks ? gl.RGBA8 : gl.RGB8, image.width, image.height);
  gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, asks ? gl.RGBA : gl.RGB, gl.UNSIGNED_BYTE, image);
  gl.generateMipmap(gl.TEXTURE_2D);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  image.close();
  return texture;
}

// The program's rate text: four significant digits, the fifth rounding half
// up; fixed form for 0.1 <= rate < 10000, else d.ddde+XXX; trailing zeros of
// the fraction dropped, the point kept.
function FormatRate(rate) {
  if (Number.isNaN(rate)) return 'nan';
  const sign = rate < 0 ? '-' : '';
  if (!Number.isFinite(rate)) return sign + 'inf';
  let digits = '00000', e = -1;
  if (rate !== 0) {
    const sci = Math.abs(rate).toExponential(16);  // 17 significant digits, correctly rounded
    digits = sci[0] + sci.slice(2, 6);
    e = Number(sci.slice(sci.indexOf('e') + 1));
  }
  const rounded = Number(digits.slice(0, 4)) + (digits[4] >= '5' ? 1 : 0);
  const kept = rounded === 0 ? '0000' : String(rounded);  // 5 digits after a carry out of the first
  const trim = text => text.replace(/0+$/, '');
  if (e < -1 || e > 3) {
    const shown = kept.length === 5 ? e + 1 : e;
    const exponent = (shown < 0 ? '-' : '+') + String(Math.abs(shown)).padStart(3, '0');
    return `${sign}${kept[0]}.${trim(kept.slice(1, 4))}e${exponent}`;
  }
  const decimals = 3 - e, integerDigits = kept.length - decimals;
  const integer = integerDigits <= 0 ? '0' : kept.slice(0, integerDigits);
  return sign + integer + (decimals > 0 ? '.' + trim(kept.slice(Math.max(integerDigits, 0))) : '');
}

// The frame timer and meter of the program: microsecond ticks, frames slower
// than 25 per second shown at once, faster ones averaged over a little more
// than 0.2 s. Single precision where the program's fields are floats.
const meter = {lastCount: 0, frameTime: f32(0.005), rateTime: 0, rateFrames: 0, displayRate: 0};

function Ticks() { return frozenClock ? 0 : Math.trunc(performance.now() * 1000); }

function UpdateFrameRate() {
  const now = Ticks();
  meter.frameTime = f32((now - meter.lastCount) * f32(1e-6));
  meter.lastCount = now;
  if (meter.frameTime > 0.04) {
    meter.rateTime = 0;
    meter.rateFrames = 0;
    meter.displayRate = f32(1 / meter.frameTime);
  } else {
    meter.rateTime = f32(meter.rateTime + meter.frameTime);
    meter.rateFrames = f32(meter.rateFrames + 1);
    if (meter.rateTime > 0.2) {
      meter.displayRate = f32(meter.rateFrames / meter.rateTime);
      meter.rateTime = 0;
      meter.rateFrames = 0;
    }
  }
}

async function Start() {
  const canvas = document.getElementById('canvas');
  // Straight into the canvas' own drawing buffer, as the program's back buffer is made:
  // no alpha, a depth buffer, no stencil, no multisampling.
  const gl = canvas.getContext('webgl2', {alpha: false, depth: true, stencil: false, antialias: false,
                                          preserveDrawingBuffer: asks});
  if (!gl) throw new Error('no WebGL 2');

  const cubeProgram = Program(gl, kCubeVertexShader, kCubeFragmentShader);
  const textProgram = Program(gl, kTextVertexShader, kTextFragmentShader);
  const cube = VertexArray(gl, 3, asks ? WithNormals(kCubeVertices) : kCubeVertices, QuadIndices(6), gl.STATIC_DRAW,
                           asks);
  // The rate text's quads, rewritten only when the shown rate changes; with asks=1
  // the font's glyph quads, never rewritten, and the glyphs of the text.
  const textVertices = asks ? GlyphQuads() : new Float32Array(4 * 4 * kLongestRate);
  const text = VertexArray(gl, 2, textVertices, QuadIndices(asks ? 0 : kLongestRate),
                           asks ? gl.STATIC_DRAW : gl.DYNAMIC_DRAW);
  const textGlyphs = new Int32Array(kLongestRate);
  const fontUnit = asks ? 0 : 1;
  const [marble, font] = await Promise.all([Texture(gl, 0, 'textura.JPG'), Texture(gl, fontUnit, 'font.bmp')]);

  // Uniforms that never change are set once.
  gl.useProgram(cubeProgram);
  gl.uniform1i(gl.getUniformLocation(cubeProgram, 'uTexture'), 0);
  gl.uniformMatrix4fv(gl.getUniformLocation(cubeProgram, 'uView'), false, ViewMatrix());
  gl.uniformMatrix4fv(gl.getUniformLocation(cubeProgram, 'uProjection'), false, PerspectiveProjection());
  const spinLocation = gl.getUniformLocation(cubeProgram, 'uSpin');
  const cellLocation = gl.getUniformLocation(cubeProgram, 'uCell');
  if (asks) {
    gl.uniform1f(gl.getUniformLocation(cubeProgram, 'uFogDensity'), kFogDensity);
    gl.uniform3f(gl.getUniformLocation(cubeProgram, 'uFogColor'), kGrey, kGrey, kGrey);
  }
  gl.useProgram(textProgram);
  gl.uniform1i(gl.getUniformLocation(textProgram, 'uFont'), fontUnit);
  const shiftLocation = gl.getUniformLocation(textProgram, 'uShift');
  gl.uniformMatrix4fv(gl.getUniformLocation(textProgram, 'uProjection'), false, TextProjection());

  // The program's fixed states: depth test LESS, no culling, no dithering;
  // the text's blend, source * (1 - destination) + destination * source alpha.
  gl.viewport(0, 0, kWidth, kHeight);
  gl.clearColor(kGrey, kGrey, kGrey, 1);
  gl.clearDepth(1);
  gl.depthFunc(gl.LESS);
  gl.disable(gl.CULL_FACE);
  gl.disable(gl.DITHER);
  gl.blendFunc(gl.ONE_MINUS_DST_COLOR, gl.SRC_ALPHA);

  let spin = 0;  // degrees, never wrapped, as the program's
  let shownRate = NaN, textQuads = 0;

  function WriteText(rate) {
    const rateText = FormatRate(rate);
    textQuads = Math.min(rateText.length, kLongestRate);
    for (let i = 0; i < textQuads; ++i) {
      let code = rateText.charCodeAt(i);
      if (code < 32 || code > 127) code = 63;  // '?'
      const glyph = code - 32, cx = glyph % 16, cy = Math.floor(glyph / 16);
      textGlyphs[i] = glyph;
      if (asks) continue;
      const x = kCell[0] * i, y = kTextScreen[1] - kCell[1];  // column 0 + i, row 0
      const left = cx / 16, right = (cx + 1) / 16, top = cy / 16, bottom = (cy + 1) / 16;
      // Bottom-left, top-left, bottom-right, top-right, as the font's strips.
      textVertices.set([x, y, left, bottom, x, y + kGlyph, left, top, x + kGlyph, y, right, bottom,
                        x + kGlyph, y + kGlyph, right, top], 16 * i);
    }
    if (asks) return;
    gl.bindBuffer(gl.ARRAY_BUFFER, text.buffer);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, textVertices, 0, 16 * textQuads);
  }

  function Frame() {
    // The spin of the previous frame's duration, before this one is measured.
    spin = f32(spin + f32(meter.frameTime * kSpinDegreesPerSecond));
    const angle = f32(spin * kDegToRad);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);

    gl.enable(gl.DEPTH_TEST);
    gl.disable(gl.BLEND);
    gl.useProgram(cubeProgram);
    gl.bindVertexArray(cube.array);
    if (asks) gl.bindTexture(gl.TEXTURE_2D, marble);
    gl.uniform2f(spinLocation, Math.cos(angle), Math.sin(angle));
    for (let i = 0; i < kCells.length; ++i) {
      const cell = kCells[i];
      gl.uniform3f(cellLocation, cell[0], cell[1], cell[2]);
      gl.drawElements(gl.TRIANGLES, 36, gl.UNSIGNED_SHORT, 0);
    }

    UpdateFrameRate();
    if (meter.displayRate !== shownRate) {
      shownRate = meter.displayRate;
      WriteText(shownRate);
    }
    gl.disable(gl.DEPTH_TEST);
    gl.enable(gl.BLEND);
    gl.useProgram(textProgram);
    gl.bindVertexArray(text.array);
    if (asks) {
      gl.bindTexture(gl.TEXTURE_2D, font);
      for (let i = 0; i < textQuads; ++i) {
        gl.uniform2f(shiftLocation, kCell[0] * i, kTextScreen[1] - kCell[1]);
        gl.drawArrays(gl.TRIANGLE_STRIP, 4 * textGlyphs[i], 4);
      }
    } else {
      gl.drawElements(gl.TRIANGLES, 6 * textQuads, gl.UNSIGNED_SHORT, 0);
    }
    ++Module.korvalenFrames;
    if (readRequest) ReadFrame();
  }

  // The benchmark's look at the picture: the drawing buffer need not be preserved,
  // so the next frame is read back before its task ends, as RGBA rows top-down in base64.
  let readRequest = null;
  window.korvalenReadFrame = () => new Promise(resolve => { readRequest = resolve; });
  function ReadFrame() {
    const pitch = 4 * kWidth, rows = new Uint8Array(pitch * kHeight), flipped = new Uint8Array(rows.length);
    gl.readPixels(0, 0, kWidth, kHeight, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    for (let y = 0; y < kHeight; ++y)
      flipped.set(rows.subarray((kHeight - 1 - y) * pitch, (kHeight - y) * pitch), y * pitch);
    let binary = '';
    for (let i = 0; i < flipped.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, flipped.subarray(i, i + 0x8000));
    readRequest({width: kWidth, height: kHeight, base64: btoa(binary)});
    readRequest = null;
  }

  // Unpaced: one frame per task of its own, as the program's page yields
  // (no timer clamping); paced: one per animation frame.
  const channel = new MessageChannel();
  function Unpaced() {
    Frame();
    channel.port2.postMessage(null);
  }
  function Paced() {
    Frame();
    requestAnimationFrame(Paced);
  }
  meter.lastCount = Ticks();
  if (unpaced) {
    channel.port1.onmessage = Unpaced;
    channel.port2.postMessage(null);
  } else {
    requestAnimationFrame(Paced);
  }
  document.getElementById('status').textContent = '';
}

Start().catch(error => {
  document.getElementById('status').textContent = `The careful page could not start: ${error.message}`;
  throw error;
});
