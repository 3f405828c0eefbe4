#pragma once
// Runs the real programs for end-to-end tests: launcherctl's local peers and a packed launcher,
// headless, reading what they print line by line.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iostream>
#include <string>

namespace launcher::testing {

// A started program whose standard output is collected line by line.
class Program {
public:
    Program(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program, arguments);
        process_.waitForStarted(5000);
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits until a line containing `text` has been printed; returns that line.
    QString WaitForLine(const QString& text, int timeout_ms = 60000) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                Collect();
                for (const QString& line : lines_) {
                    if (line.contains(text)) {
                        found = line;
                        return true;
                    }
                }
                return process_.state() == QProcess::NotRunning && !process_.bytesAvailable();
            },
            timeout_ms);
        return found;
    }
    QStringList Lines() {
        Collect();
        return lines_;
    }
    void Terminate() { process_.terminate(); }
    // Whether it still runs; when not, how it ended, for a failure message.
    std::string State() const {
        if (process_.state() != QProcess::NotRunning)
            return "running";
        return process_.exitStatus() == QProcess::NormalExit
                   ? "ended with code " + std::to_string(process_.exitCode())
                   : "crashed";
    }
    // Exit code, or -1 when it did not end in time or crashed (which of the two is printed).
    // A process that has already ended, its end seen while the event loop ran, gives its code:
    // Qt's waitForFinished answers false for a process that is no longer running.
    int WaitForExit(int timeout_ms = 60000) {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeout_ms)) {
            std::cerr << process_.program().toStdString() << " did not end within " << timeout_ms
                      << " ms\n";
            return -1;
        }
        Collect();
        if (process_.error() == QProcess::FailedToStart) {
            std::cerr << process_.program().toStdString() << " did not start\n";
            return -1;
        }
        if (process_.exitStatus() == QProcess::NormalExit)
            return process_.exitCode();
        std::cerr << process_.program().toStdString() << " crashed ("
                  << process_.errorString().toStdString() << ")\n";
        return -1;
    }
    QString StandardError() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    void Collect() {
        pending_ += QString::fromUtf8(process_.readAllStandardOutput());
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            lines_ << pending_.left(end);
            pending_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QString pending_;
    QStringList lines_;
};

// The number after the last ':' of a "listening on ..." line.
inline int PortOf(const QString& line) {
    const QRegularExpressionMatch match = QRegularExpression(":(\\d+)\\s*$").match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The file's digest in lower-case hexadecimal; empty when it cannot be read.
inline QString HashOf(const QString& file, QCryptographicHash::Algorithm algorithm) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(in.readAll(), algorithm).toHex()
                                        : QString();
}

inline void WriteText(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// Headless, with the folder's own home, runtime and temporary folders (the registry store and
// the desktop shortcut land there) and the trace switched on.
inline QProcessEnvironment LauncherEnvironment(const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QDir(folder).mkpath("runtime");
    QFile::setPermissions(folder + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(folder).mkpath("tmp");
    QDir(folder).mkpath("home/Desktop");
    environment.insert("HOME", folder + "/home");
    environment.insert("XDG_CONFIG_HOME", folder + "/home/.config");
    environment.insert("XDG_DATA_HOME", folder + "/home/.local/share");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
    environment.insert("TMPDIR", folder + "/tmp");
    environment.insert("LAUNCHER_DIAGNOSTICS", folder + "/diagnostics");
    return environment;
}

}  // namespace launcher::testing
