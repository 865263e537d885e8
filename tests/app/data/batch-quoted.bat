@echo off
cd /D "C:\Tom & Jerry\100%%" || exit /b 1
Zarnell.exe /p "my %%USERNAME%% & co.ini"
if errorlevel 1 ( start Zarnell.txt )