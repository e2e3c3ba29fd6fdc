// The region viewer: reads the scene that the quorvel command embedded in the
// page (<script type="application/json" id="quorvel-data">) and draws the
// data points and the nested regions, one merged mesh and one set of edges
// per region, with a legend to switch them, orbit controls and a PNG button.
import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { buildScene } from './scene.js';
import { buildLegend } from './legend.js';

function start() {
  const source = document.getElementById('quorvel-data');
  if (!source) throw new Error('quorvel viewer: the page holds no scene data');
  const data = JSON.parse(source.textContent);

  const container = document.getElementById('quorvel-view');
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0xffffff, 1);
  container.appendChild(renderer.domElement);

  const view = buildScene(THREE, data);
  const flat = data.dimension === 2;
  let size = view.radius;
  const camera = flat
    ? new THREE.OrthographicCamera(-size, size, size, -size, -10 * size, 10 * size)
    : new THREE.PerspectiveCamera(35, 1, size / 100, size * 100);
  const controls = new OrbitControls(camera, renderer.domElement);
  controls.enableRotate = !flat;
  controls.screenSpacePanning = true;

  // Puts the camera where the whole scene shows.
  function frame() {
    size = view.radius;
    camera.near = flat ? -10 * size : size / 100;
    camera.far = flat ? 10 * size : size * 100;
    camera.zoom = 1;
    if (flat) {
      camera.position.set(view.centre.x, view.centre.y, view.centre.z + 4 * size);
    } else {
      // A view from the front, a little from the right and above.
      const direction = new THREE.Vector3(1.2, -2.2, 1.1).normalize();
      camera.up.set(0, 0, 1);
      camera.position.copy(view.centre).addScaledVector(direction, 3.4 * size);
    }
    camera.lookAt(view.centre);
    controls.target.copy(view.centre);
    controls.update();
  }
  frame();

  function render() {
    renderer.render(view.scene, camera);
  }

  function resize() {
    const width = container.clientWidth || window.innerWidth;
    const height = container.clientHeight || window.innerHeight;
    renderer.setSize(width, height);
    const aspect = width / height;
    if (flat) {
      const half = 1.15 * size;
      camera.left = -half * Math.max(aspect, 1);
      camera.right = half * Math.max(aspect, 1);
      camera.top = half / Math.min(aspect, 1);
      camera.bottom = -half / Math.min(aspect, 1);
    } else {
      camera.aspect = aspect;
    }
    camera.updateProjectionMatrix();
    render();
  }

  controls.addEventListener('change', render);
  window.addEventListener('resize', resize);

  const setEqualScales = (equal) => {
    view.setEqualScales(equal);
    frame();
    resize();
  };
  buildLegend(document, data, view, render, () => savePng(renderer, render, data.title), setEqualScales);
  resize();

  // For scripts that drive the page (the browser tests): turn the view,
  // switch parts, and the outline on screen of a region's projection.
  window.quorvelViewer = {
    regionCount: view.regions.length,
    setEqualScales,
    scaled: () => view.scaled,
    rotate(angle) {
      const offset = camera.position.clone().sub(controls.target);
      offset.applyAxisAngle(camera.up, angle);
      camera.position.copy(controls.target).add(offset);
      camera.lookAt(controls.target);
      controls.update();
      render();
    },
    setVisible(index, visible) {
      const part = index === 'points' ? view.points : view.regions[index].group;
      part.visible = visible;
      render();
    },
    // The corners of region `index` projected to the canvas, in CSS pixels.
    projectedCorners(index) {
      const position = view.regions[index].positions;
      const width = renderer.domElement.clientWidth;
      const height = renderer.domElement.clientHeight;
      const corners = [];
      const v = new THREE.Vector3();
      const [sx, sy, sz] = view.scales;
      for (let i = 0; i < position.length; i += 3) {
        v.set(position[i] * sx, position[i + 1] * sy, position[i + 2] * sz).project(camera);
        corners.push([(v.x + 1) * width / 2, (1 - v.y) * height / 2]);
      }
      return corners;
    },
    colours: view.regions.map((r) => r.colour),
  };
  requestAnimationFrame(() => {
    render();
    window.quorvelReady = true;
    document.body.setAttribute('data-quorvel-ready', 'true');
  });
}

function savePng(renderer, render, title) {
  render();
  const link = document.createElement('a');
  link.download = (title || 'quorvel region').replace(/[^A-Za-z0-9._-]+/g, '_') + '.png';
  link.href = renderer.domElement.toDataURL('image/png');
  document.body.appendChild(link);
  link.click();
  link.remove();
}

try {
  start();
} catch (error) {
  const box = document.getElementById('quorvel-view') || document.body;
  box.textContent = String(error && error.message ? error.message : error);
  throw error;
}
