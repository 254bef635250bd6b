#pragma once
// Profile pictures in the avatar service's address form ("/9.x/<style>/png?seed=..."):
// each style has its own frame and each seed its own colours and pattern, so two
// different addresses give two different pictures.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace devgw {

const QStringList& avatarStyles();

// PNG bytes of a size x size picture, or nothing for a style it does not know.
std::optional<QByteArray> paintAvatar(const QString& style, const QString& seed, int size);

}  // namespace devgw
