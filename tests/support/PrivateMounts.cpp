// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateMounts.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace PrivateMounts {

QString enter(int argc, char* argv[], const char* marker)
{
    // The marker is set in the process that unshare starts, so the second run stops here instead
    // of starting itself yet again.
    if (!qEnvironmentVariableIsEmpty(marker))
        return {};
    // A trial run of unshare on true shows whether a namespace can be made before this process is
    // replaced.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                            QStringLiteral("private"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("a mount namespace cannot be made here (unshare -m needs root and util-linux)");
    // Set before exec so the new process inherits it.
    qputenv(marker, "1");
    // Output still buffered in stdout would be lost when exec replaces the process.
    std::fflush(stdout);
    // The resolved path of the running binary, so the new run starts the same program even when
    // argv[0] is relative.
    QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("-m"), const_cast<char*>("--propagation"),
                            const_cast<char*>("private"), self.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("unshare", args.data());
    // execvp returns only when it fails.
    std::perror("unshare");
    return QStringLiteral("unshare could not be started");
}

} // namespace PrivateMounts
