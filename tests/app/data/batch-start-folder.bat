@echo off
cd /D "{{START_DIR}}" || exit /b 1
Zarnell.exe /p "Zarnell.ini"
if errorlevel 1 ( start Zarnell.txt )