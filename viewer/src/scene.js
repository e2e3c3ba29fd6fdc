// The scene of a page: the data points, each region as one merged mesh with
// its edges, and axes with ticks along the edges of the data's bounding box.
// Axes whose ranges differ by more than four times are each scaled to their
// data (a latitude span of 28 beside depths of 640 would otherwise show as a
// needle); setEqualScales(true) draws one scale on every axis.

// Region colours, outermost (smallest alpha) first; distinct hues so that a
// region can be told by its colour.
export const PALETTE = ['#1f6fd1', '#1a9e3a', '#e08a00', '#d42a2a', '#8a3fc8', '#00a3a3', '#c8388f', '#7a6a00'];

// Positions of a flat list of `dimension` coordinates, as x, y, z triples.
function toXyz(values, dimension) {
  const count = Math.floor(values.length / dimension);
  const out = new Float32Array(count * 3);
  for (let i = 0; i < count; ++i) {
    for (let j = 0; j < 3; ++j) out[3 * i + j] = j < dimension ? values[dimension * i + j] : 0;
  }
  return out;
}

// Triangles (a fan from each facet's first corner: the corners run in order
// around the convex facet) and the facets' edges, each edge once.
function facetIndices(facets, vertexCount) {
  const triangles = [];
  const edges = [];
  const seen = new Set();
  const addEdge = (a, b) => {
    const key = a < b ? a * vertexCount + b : b * vertexCount + a;
    if (seen.has(key)) return;
    seen.add(key);
    edges.push(a, b);
  };
  for (let i = 0; i < facets.length;) {
    const k = facets[i];
    const corners = facets.slice(i + 1, i + 1 + k);
    i += 1 + k;
    for (let c = 1; c + 1 < k; ++c) triangles.push(corners[0], corners[c], corners[c + 1]);
    for (let c = 0; c < k && k > 1; ++c) addEdge(corners[c], corners[(c + 1) % k]);
  }
  return { triangles, edges };
}

function textSprite(THREE, text, height) {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  const font = '600 44px sans-serif';
  context.font = font;
  canvas.width = Math.ceil(context.measureText(text).width) + 16;
  canvas.height = 60;
  context.font = font;
  context.fillStyle = '#222222';
  context.textBaseline = 'middle';
  context.fillText(text, 8, 30);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: texture, depthTest: false, transparent: true }));
  sprite.scale.set(height * canvas.width / canvas.height, height, 1);
  sprite.renderOrder = 100;
  return sprite;
}

function formatNumber(value) {
  return Number(value.toPrecision(4)).toString();
}

// About five round tick values from `low` to `high`.
function tickValues(low, high) {
  const span = high - low;
  if (!(span > 0)) return [low];
  const rough = span / 5;
  const power = 10 ** Math.floor(Math.log10(rough));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((m) => m >= rough);
  const ticks = [];
  for (let t = Math.ceil(low / step) * step; t <= high + 1e-9 * span; t += step) ticks.push(Math.abs(t) < 1e-12 * span ? 0 : t);
  return ticks;
}

// Axes in scene coordinates (data coordinates times `scales`), with tick
// marks and labels in data coordinates.
function buildAxes(THREE, box, scales, names, dimension, size) {
  const group = new THREE.Group();
  const min = box.min;
  const axes = dimension === 2 ? 2 : 3;
  const points = [];
  for (let a = 0; a < axes; ++a) {
    const end = min.clone();
    end.setComponent(a, box.max.getComponent(a));
    points.push(min.clone(), end);
    const label = textSprite(THREE, names[a] || ['x', 'y', 'z'][a], size * 0.07);
    const offset = new THREE.Vector3();
    offset.setComponent(a, size * 0.12);
    label.position.copy(end).add(offset);
    group.add(label);
    const aside = new THREE.Vector3();
    aside.setComponent(a === 0 ? 1 : 0, -1);
    const low = min.getComponent(a) / scales[a];
    const high = box.max.getComponent(a) / scales[a];
    for (const value of tickValues(low, high)) {
      const at = min.clone();
      at.setComponent(a, value * scales[a]);
      points.push(at.clone(), at.clone().addScaledVector(aside, size * 0.025));
      const tick = textSprite(THREE, formatNumber(value), size * 0.04);
      tick.position.copy(at).addScaledVector(aside, size * 0.08);
      group.add(tick);
    }
  }
  const geometry = new THREE.BufferGeometry().setFromPoints(points);
  group.add(new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: 0x555555 })));
  return group;
}

// One factor per axis: 1 for equal scales, or when the data's ranges are
// within four times of each other; otherwise each axis stretched to the
// largest range.
export function axisScales(box, dimension, equal) {
  const axes = dimension === 2 ? 2 : 3;
  const ranges = [];
  for (let a = 0; a < axes; ++a) ranges.push(box.max.getComponent(a) - box.min.getComponent(a));
  const largest = Math.max(...ranges);
  const smallest = Math.min(...ranges);
  const scales = [1, 1, 1];
  if (equal || !(smallest > 0) || largest <= 4 * smallest) return scales;
  for (let a = 0; a < axes; ++a) scales[a] = largest / ranges[a];
  return scales;
}

export function buildScene(THREE, data) {
  const dimension = data.dimension;
  const scene = new THREE.Scene();
  const box = new THREE.Box3();
  // The data and the regions, in data coordinates, scaled as a whole.
  const content = new THREE.Group();
  scene.add(content);

  const pointPositions = toXyz(data.points || [], dimension);
  const pointGeometry = new THREE.BufferGeometry();
  pointGeometry.setAttribute('position', new THREE.BufferAttribute(pointPositions, 3));
  pointGeometry.computeBoundingBox();
  if (pointPositions.length > 0) box.union(pointGeometry.boundingBox);
  const points = new THREE.Points(pointGeometry,
    new THREE.PointsMaterial({ color: 0x333333, size: 4, sizeAttenuation: false }));
  points.renderOrder = 50;
  content.add(points);

  const regions = data.regions.map((region, index) => {
    const colour = PALETTE[index % PALETTE.length];
    const positions = toXyz(region.vertices, dimension);
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.computeBoundingBox();
    if (positions.length > 0) box.union(geometry.boundingBox);
    const { triangles, edges } = facetIndices(region.facets, positions.length / 3);
    const group = new THREE.Group();
    if (triangles.length > 0) {
      geometry.setIndex(triangles);
      const mesh = new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({
        color: colour, transparent: true, opacity: dimension === 2 ? 0.3 : 0.22,
        side: THREE.DoubleSide, depthWrite: false,
      }));
      mesh.renderOrder = index;
      group.add(mesh);
    }
    if (edges.length > 0) {
      const edgeGeometry = new THREE.BufferGeometry();
      edgeGeometry.setAttribute('position', geometry.getAttribute('position'));
      edgeGeometry.setIndex(edges);
      const lines = new THREE.LineSegments(edgeGeometry, new THREE.LineBasicMaterial({
        // Many facets make dense edges: fainter, so that the fill and the
        // regions inside still show.
        color: new THREE.Color(colour).multiplyScalar(0.7), transparent: true,
        opacity: Math.min(0.8, Math.max(0.08, 8 / Math.sqrt(region.facets.length / 4))),
      }));
      lines.renderOrder = 20 + index;
      group.add(lines);
    }
    if (region.facets.length === 0 && positions.length > 0) {
      // A region that is a single point (the mean) is drawn as a large dot.
      group.add(new THREE.Points(geometry, new THREE.PointsMaterial({ color: colour, size: 10, sizeAttenuation: false })));
    }
    content.add(group);
    return { label: region.label, detail: region.detail || '', colour, group, positions };
  });

  if (box.isEmpty()) box.set(new THREE.Vector3(0, 0, 0), new THREE.Vector3(1, 1, 1));
  const view = { scene, points, regions, box, scaled: false, scales: [1, 1, 1] };
  let axes = null;
  // Scales the content and redraws the axes; the centre and radius follow.
  view.setEqualScales = (equal) => {
    view.scales = axisScales(box, dimension, equal);
    view.scaled = view.scales.some((f) => f !== 1);
    content.scale.set(...view.scales);
    const shown = new THREE.Box3(box.min.clone().multiply(content.scale), box.max.clone().multiply(content.scale));
    view.centre = shown.getCenter(new THREE.Vector3());
    view.radius = Math.max(shown.getSize(new THREE.Vector3()).length() / 2, 1e-6);
    if (axes) scene.remove(axes);
    axes = buildAxes(THREE, shown, view.scales, data.columns || [], dimension, view.radius);
    scene.add(axes);
  };
  view.setEqualScales(false);
  view.scalable = axisScales(box, dimension, false).some((f) => f !== 1);
  return view;
}
