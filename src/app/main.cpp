#include "app/ScannerApp.h"

int main(int argc, char** argv)
{
    tintovar::app::CScannerApp application(argc, argv);
    return application.InitInstance();
}
