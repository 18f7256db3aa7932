#include "SampleInstallation.h"

#include <QCoreApplication>
#include <QTextStream>

// tintovar-sample ROOT: lays out the sample scanner installation in ROOT.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream errors(stderr);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        errors << "usage: tintovar-sample ROOT\n";
        return 2;
    }
    QString errorText;
    if (!tintovar::sample::installSampleRoot(arguments.at(1), application.applicationDirPath(),
                                             &errorText)) {
        errors << "tintovar-sample: " << errorText << '\n';
        return 1;
    }
    return 0;
}
