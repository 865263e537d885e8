@echo off
cd /D "C:\Работа" || exit /b 1
Zarnell.exe /p "Zarnell.ini"
if errorlevel 1 ( start Zarnell.txt )