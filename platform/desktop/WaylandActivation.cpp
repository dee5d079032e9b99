/*
 * Activates a window through xdg-activation on the connection Qt already holds. Each call binds
 * the global afresh on a private event queue, uses the given token or requests one for the
 * window's surface, sends the activation and tears its own objects down again. The listeners write
 * through their data pointer into locals of activate, so they may run only during its round trips.
 */
#include "WaylandActivation.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>
#include <wayland-client.h>

#include "xdg-activation-v1-client.h"

namespace tolm {

namespace {

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    // Other globals are passed over; without this one the caller's pointer stays null and activate
    // returns false.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        *static_cast<xdg_activation_v1**>(data) = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

// libwayland aborts on an event whose handler is null, so even an ignored event needs a function.
void globalRemoved(void*, wl_registry*, uint32_t) { }

const wl_registry_listener registryListener { global, globalRemoved };

void tokenDone(void* data, xdg_activation_token_v1*, const char* token)
{
    *static_cast<QByteArray*>(data) = token;
}

const xdg_activation_token_v1_listener tokenListener { tokenDone };

} // namespace

bool WaylandActivation::activate(QWindow* window, const QString& token)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window)
        return false;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface)
        return false;
    // A queue of its own, so that the round trips here dispatch nothing of Qt's.
    wl_event_queue* queue = wl_display_create_queue(display);
    // Objects made through the wrapper start on the private queue; setting the queue on the
    // display itself would divert Qt's events.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    xdg_activation_v1* activation = nullptr;
    wl_registry_add_listener(registry, &registryListener, &activation);
    wl_display_roundtrip_queue(display, queue);
    bool activated = false;
    if (activation) {
        QByteArray use = token.toUtf8();
        if (use.isEmpty()) {
            xdg_activation_token_v1* own = xdg_activation_v1_get_activation_token(activation);
            xdg_activation_token_v1_add_listener(own, &tokenListener, &use);
            xdg_activation_token_v1_set_surface(own, surface);
            xdg_activation_token_v1_commit(own);
            // The compositor answers the commit at once.
            for (int trip = 0; trip < 3 && use.isEmpty(); ++trip)
                if (wl_display_roundtrip_queue(display, queue) < 0)
                    break;
            xdg_activation_token_v1_destroy(own);
        }
        if (!use.isEmpty()) {
            xdg_activation_v1_activate(activation, use.constData(), surface);
            // True means the request was sent, not that the compositor gave the focus.
            activated = true;
        }
        xdg_activation_v1_destroy(activation);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
    // The activation has no reply to wait for; without the flush it could linger in the client's
    // buffer.
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
    return activated;
}

} // namespace tolm
