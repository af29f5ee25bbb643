#include "host/gl_state.h"

#include "common/drawing_area.h"
#include "common/gl.h"
#include "settings/saver_settings.h"

void InitGlState() {
  glShadeModel(GL_SMOOTH);
  const ColorF& bg = gSettings.backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  SetUpLight();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void SetUpLight() {
  const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 0.0f};
  const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat specular[] = {0.3f, 0.3f, 0.3f, 1.0f};
  const GLfloat position[] = {0.0f, 5.0f, 5.0f, 1.0f};
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glPopMatrix();
  glEnable(GL_LIGHT0);
}

void SetProjection(int width, int height) {
  if (height <= 0) height = 1;
  glViewport(gSaverWindow.viewportX, gSaverWindow.viewportY, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<double>(width) / height, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void RecordProjectionList(int width, int height) {
  glNewList(gSaverWindow.projectionList, GL_COMPILE);
  SetProjection(width, height);
  glEndList();
}

namespace {

void SetPassState() {
  glCallList(gSaverWindow.projectionList);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST,
                            GL_FOG, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_TEXTURE_GEN_S,
                            GL_TEXTURE_GEN_T, GL_POLYGON_STIPPLE, GL_COLOR_LOGIC_OP}) {
    glDisable(capability);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glShadeModel(GL_SMOOTH);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                       GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY}) {
    glDisableClientState(array);
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

namespace {

void ClearDrawingArea() {
  const SaverWindow& w = gSaverWindow;
  glEnable(GL_SCISSOR_TEST);
  glScissor(w.viewportX, w.viewportY, w.drawingArea.width, w.drawingArea.height);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void BeginRainPass() {
  SetPassState();
  // A clear ignores the viewport: the scissor keeps it to this scene's drawing area, so that a
  // scene sharing its surface with others leaves theirs alone. Colour only: no pass tests depth,
  // and clearing the depth half of a packed depth-stencil buffer is a read-modify-write of every
  // pixel, a fifth of the saver's CPU at 1920x1080.
  ClearDrawingArea();
}

void BeginOverlayPass() { SetPassState(); }

void DrawBlankFrame() {
  SetPassState();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  ClearDrawingArea();
}
