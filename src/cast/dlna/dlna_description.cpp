/*
 * Parses a UPnP description into a tree of devices and services, then copies out the fields of the
 * first renderer in it. readDlnaDescription drives a single QXmlStreamReader, which readDevice and
 * readService share and advance. Each helper starts on its element's start tag and must leave the
 * reader at the matching end, or its caller's loop would lose its place. Errors are not handled
 * where they occur: the reader keeps them, and they are checked once before the tree is searched.
 */
#include "cast/dlna/dlna_description.h"

#include <QList>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace corvane::cast {

namespace {

// Bounds the recursion of readDevice on nested input. The root is depth 0, so a device at depth 8
// is still read but its own deviceList is skipped.
constexpr int kMaxDeviceDepth = 8;

struct ServiceNode {
    QString serviceType;
    QString controlUrl;
};

// Each node owns its embedded devices, so a pointer into the tree is valid only while the root
// lives.
struct DeviceNode {
    QString deviceType, friendlyName, manufacturer, modelName, modelNumber, udn;
    std::vector<ServiceNode> services;
    std::vector<std::unique_ptr<DeviceNode>> children;
};

bool isElement(const QXmlStreamReader& xml, QStringView name) {
    return xml.isStartElement() && xml.name() == name;
}

// Reads one <service>; the reader stands on its start element.
ServiceNode readService(QXmlStreamReader& xml) {
    ServiceNode service;
    // Returns false at the end of the service itself, which holds only because each branch
    // consumes its child element completely.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"serviceType") {
            // A child element inside the text raises a reader error, which later makes the whole
            // description refused.
            service.serviceType = xml.readElementText().trimmed();
        } else if (xml.name() == u"controlURL") {
            service.controlUrl = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    return service;
}

// Reads one <device> with its services and embedded devices.
std::unique_ptr<DeviceNode> readDevice(QXmlStreamReader& xml, int depth) {
    auto device = std::make_unique<DeviceNode>();
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"deviceType") {
            device->deviceType = xml.readElementText().trimmed();
        } else if (name == u"friendlyName") {
            device->friendlyName = xml.readElementText().trimmed();
        } else if (name == u"manufacturer") {
            device->manufacturer = xml.readElementText().trimmed();
        } else if (name == u"modelName") {
            device->modelName = xml.readElementText().trimmed();
        } else if (name == u"modelNumber") {
            device->modelNumber = xml.readElementText().trimmed();
        } else if (name == u"UDN") {
            device->udn = xml.readElementText().trimmed();
        } else if (name == u"serviceList") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"service") {
                    device->services.push_back(readService(xml));
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else if (name == u"deviceList" && depth < kMaxDeviceDepth) {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"device") {
                    device->children.push_back(readDevice(xml, depth + 1));
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            // Unknown elements land here, and so does a deviceList at the depth limit.
            xml.skipCurrentElement();
        }
    }
    return device;
}

// Looks at a device before its children and goes depth first, so the outermost match on a branch
// wins. The prefix ends before the version, so MediaRenderer:1 and MediaRenderer:2 both match.
const DeviceNode* firstRenderer(const DeviceNode& device) {
    if (device.deviceType.startsWith(
            QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:"))) {
        return &device;
    }
    for (const auto& child : device.children) {
        if (const DeviceNode* found = firstRenderer(*child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<DlnaRendererDescription> readDlnaDescription(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    QString urlBase;
    std::unique_ptr<DeviceNode> root;
    if (!xml.readNextStartElement() || xml.name() != u"root") {
        return std::nullopt;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == u"URLBase") {
            urlBase = xml.readElementText().trimmed();
        } else if (isElement(xml, u"device") && !root) {
            // Only the first device under the root element counts; later ones are skipped.
            root = readDevice(xml, 0);
        } else {
            xml.skipCurrentElement();
        }
    }
    // Read to the end, so text that breaks off or is not XML is refused as a whole.
    while (!xml.atEnd()) {
        xml.readNext();
    }
    if (xml.hasError() || !root) {
        return std::nullopt;
    }
    const DeviceNode* renderer = firstRenderer(*root);
    if (!renderer) {
        return std::nullopt;
    }
    DlnaRendererDescription description;
    description.urlBase = urlBase;
    description.deviceType = renderer->deviceType;
    description.friendlyName = renderer->friendlyName;
    description.manufacturer = renderer->manufacturer;
    description.modelName = renderer->modelName;
    description.modelNumber = renderer->modelNumber;
    description.udn = renderer->udn;
    // Only the renderer's own services are searched, not those of its embedded devices. The first
    // AVTransport service ends the search, even if its control URL is empty.
    for (const ServiceNode& service : renderer->services) {
        if (service.serviceType.startsWith(
                QStringLiteral("urn:schemas-upnp-org:service:AVTransport:"))) {
            description.avTransportControlUrl = service.controlUrl;
            break;
        }
    }
    return description;
}

}  // namespace corvane::cast
