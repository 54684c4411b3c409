/*
 * Shows an emulated surface through OpenGL ES in a native child window laid over a widget.
 * CoverWithGl settles whether the process uses this path, has GlWindow::Open build the window,
 * context and presenter, then wraps the window in a container widget. From then on the caller fits
 * the window to its widget, asks Due and calls Present, which records what it drew so that Due can
 * compare. The context is current only while it is needed, so code that touches GL objects makes
 * it current first.
 */
#include "platform/qt/gl_window.h"

#include "platform/core/display_driver.h"
#include "platform/qt/presented_window.h"

#include <QExposeEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <QWidget>

#include <GLES2/gl2.h>

#include <cstdio>

namespace {

QSurfaceFormat GlesFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(2, 0);
    format.setSwapInterval(1); // once per refresh
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    format.setAlphaBufferSize(0);
    return format;
}

} // namespace

GlWindow::GlWindow(PresentedWindow* host, QPoint source) : host_(host), source_(source) {
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(GlesFormat());
}

GlWindow::~GlWindow() {
    // The presenter's textures and shaders go with its context, current for them.
    if (context_ && presenter_ && context_->makeCurrent(this)) {
        // Reset here, because the members are destroyed only after this body, when the context is
        // no longer current and the presenter's GL deletions would miss it.
        presenter_.reset();
        context_->doneCurrent();
    }
}

GlWindow* GlWindow::Open(PresentedWindow* host, QPoint source, bool takeSoftware, bool* software,
                         std::string* why) {
    *software = false;
    auto* window = new GlWindow(host, source);
    // The native window must exist before the context can be made current on it.
    window->create();
    window->context_ = std::make_unique<QOpenGLContext>();
    window->context_->setFormat(window->format());
    if (!window->context_->create()) {
        *why = "no OpenGL ES 2 context";
        delete window;
        return nullptr;
    }
    // The renderer is known once the context is current; a native window that is not yet
    // on the screen is current all the same on EGL.
    if (!window->context_->makeCurrent(window)) {
        *why = "the context cannot be made current on the window";
        delete window;
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer != nullptr ? renderer : "";
    *software = SoftwareRenderer(name);
    if (!takeSoftware && *software) {
        *why = "the renderer is a software one (" + name + ")";
        window->context_->doneCurrent();
        delete window;
        return nullptr;
    }
    window->presenter_ = std::make_unique<GlPresenter>();
    if (!window->presenter_->Open(why)) {
        // Released while the context is still current; the destructor then finds no presenter and
        // skips its own cleanup.
        window->presenter_.reset();
        window->context_->doneCurrent();
        delete window;
        return nullptr;
    }
    window->context_->doneCurrent();
    return window;
}

// A moved source or a new size makes a frame due even when the surface is unchanged. Before the
// first exposure nothing is due.
bool GlWindow::Due(const EmulatedSurface& surface) const {
    return exposed_ && (again_ || surface.Generation() != generation_ ||
                        EmulatedDisplay::ColourGeneration() != colours_ ||
                        source_ != drawnSource_ || size() != drawnSize_);
}

bool GlWindow::Present(const EmulatedSurface& surface) {
    if (!exposed_ || !context_->makeCurrent(this)) {
        // A window that is not exposed has nothing to draw, which is no failure: false would make
        // the caller drop the window.
        return exposed_ ? false : true;
    }
    // Qt's size is in device-independent pixels, the framebuffer's in device pixels: 800x600 at a
    // ratio of 1.5 is 1200x900.
    const qreal ratio = devicePixelRatio();
    const int width = int(size().width() * ratio), height = int(size().height() * ratio);
    if (!presenter_->Draw(surface, true, width, height, source_.x(), source_.y())) {
        return false;
    }
    context_->swapBuffers(this);
    // Recorded only after the swap, so a frame that failed stays due.
    again_ = false;
    generation_ = surface.Generation();
    colours_ = EmulatedDisplay::ColourGeneration();
    drawnSource_ = source_;
    drawnSize_ = size();
    return true;
}

void GlWindow::exposeEvent(QExposeEvent*) {
    exposed_ = isExposed();
    again_ = true;
}

bool GlWindow::event(QEvent* event) {
    // Input that reaches the child window is the shown window's, and so is its cursor,
    // shown anew as the pointer enters (Qt sets the pointer's image only at a movement).
    if (host_ && host_->PartInput(event, source_)) {
        if (event->type() == QEvent::Enter) {
            const Qt::CursorShape shape = host_->cursor().shape();
            // The passing shape has to differ from the wanted one: an arrow goes through blank,
            // any other shape through the arrow.
            setCursor(shape == Qt::ArrowCursor ? Qt::BlankCursor : Qt::ArrowCursor);
            setCursor(shape);
        }
        return true;
    }
    return QWindow::event(event);
}

void GlWindow::Drop() {
    QWidget* container = container_;
    if (container != nullptr) {
        container->hide();
        // Deferred, as the call may come from within an event of this window; hiding uncovers the
        // widget at once.
        container->deleteLater(); // the window goes with the widget that holds it
    } else {
        deleteLater();
    }
}

void GlWindow::Destroy() {
    if (container_) {
        delete container_.data(); // the window goes with the widget that holds it
    } else {
        delete this;
    }
}

void GlWindow::Fit(QWidget* target) {
    if (container_ && container_->geometry() != target->rect()) {
        container_->setGeometry(target->rect());
    }
}

GlWindow* CoverWithGl(PresentedWindow* host, QWidget* target, QPoint source) {
    // 0: not yet decided, 1: the graphics processor, 2: the processor.
    static int chosen = 0;
    const PresenterSetting setting = PresenterSettingOfEnvironment();
    if (chosen == 2 || setting == PresenterSetting::Cpu) {
        return nullptr;
    }
    std::string why, note;
    bool software = false;
    GlWindow* gl = GlWindow::Open(host, source, setting == PresenterSetting::Gpu, &software, &why);
    if (chosen == 0) {
        // A software renderer that Open refused still counts as available here, so that the choice
        // and its note can tell it from having no context.
        const PresenterKind kind =
            ChoosePresenter(setting, gl != nullptr || software, software, &note);
        chosen = kind == PresenterKind::Gpu && gl != nullptr ? 1 : 2;
        if (!note.empty()) {
            std::fprintf(stderr, "%s (%s)\n", note.c_str(), why.c_str());
        }
    }
    // With 1 chosen, a later window that fails to open gets null for itself alone, and the next
    // call tries again.
    if (chosen == 2 || gl == nullptr) {
        delete gl;
        return nullptr;
    }
    // The container takes ownership of the window, so from here on the window is deleted through
    // it.
    QWidget* container = QWidget::createWindowContainer(gl, target);
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setFocusPolicy(Qt::NoFocus);
    container->setGeometry(target->rect());
    gl->setCursor(target->cursor());
    container->show();
    gl->container_ = container;
    return gl;
}
