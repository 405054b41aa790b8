#include "platform/HTMLViewer.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace platform {

namespace {
bool s_prepared = false;
bool s_software = false;
} // namespace

bool HTMLViewer::isSoftwareRasteriser(const QByteArray& glRenderer)
{
    const QByteArray r = glRenderer.toLower();
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (r.contains(name))
            return true;
    return false;
}

void HTMLViewer::prepareRendering()
{
    if (s_prepared)
        return;
    s_prepared = true;
    // Someone's own choice of scene graph wins.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QMLSCENE_DEVICE")
        || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        s_software = qEnvironmentVariable("QT_QUICK_BACKEND", qEnvironmentVariable("QMLSCENE_DEVICE")) == u"software";
        return;
    }
    // A window holding a page drawn through OpenGL is composed whole through OpenGL on every
    // flush, so a caret blinking in the address field redraws the entire window. On a graphics
    // card that is cheap; on a software rasteriser (or with no OpenGL at all) it costs a share of
    // a core, while pages drawn by Qt Quick's software renderer let a flush cover only what
    // changed. There is no graphics card for the engine to lose there.
    bool software = true;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
        const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        software = !name || isSoftwareRasteriser(QByteArray(name));
        context.doneCurrent();
    }
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    s_software = software;
}

bool HTMLViewer::drawsInSoftware()
{
    return s_software;
}

} // namespace platform
