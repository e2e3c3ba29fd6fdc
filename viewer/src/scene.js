// The scene of a page: the data points, each region as one merged mesh with
// its edges, and three axes along the edges of the data's bounding box.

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

function buildAxes(THREE, box, names, dimension, size) {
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
    const tick = textSprite(THREE, formatNumber(end.getComponent(a)), size * 0.045);
    const aside = new THREE.Vector3();
    aside.setComponent(a === 0 ? 1 : 0, -size * 0.07);
    tick.position.copy(end).add(aside);
    group.add(tick);
  }
  const geometry = new THREE.BufferGeometry().setFromPoints(points);
  group.add(new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: 0x555555 })));
  return group;
}

export function buildScene(THREE, data) {
  const dimension = data.dimension;
  const scene = new THREE.Scene();
  const box = new THREE.Box3();

  const pointPositions = toXyz(data.points || [], dimension);
  const pointGeometry = new THREE.BufferGeometry();
  pointGeometry.setAttribute('position', new THREE.BufferAttribute(pointPositions, 3));
  pointGeometry.computeBoundingBox();
  if (pointPositions.length > 0) box.union(pointGeometry.boundingBox);
  const points = new THREE.Points(pointGeometry,
    new THREE.PointsMaterial({ color: 0x333333, size: 4, sizeAttenuation: false }));
  points.renderOrder = 50;
  scene.add(points);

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
    scene.add(group);
    return { label: region.label, detail: region.detail || '', colour, group, positions };
  });

  if (box.isEmpty()) box.set(new THREE.Vector3(0, 0, 0), new THREE.Vector3(1, 1, 1));
  const centre = box.getCenter(new THREE.Vector3());
  const radius = Math.max(box.getSize(new THREE.Vector3()).length() / 2, 1e-6);
  scene.add(buildAxes(THREE, box, data.columns || [], dimension, radius));
  return { scene, points, regions, centre, radius, box };
}
