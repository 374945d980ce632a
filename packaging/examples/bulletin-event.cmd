@echo off
rem Nightly event: writes the top-ten bulletin VZBG10.TXT. Keep this file
rem in the game folder beside bulletin.exe; it runs there, whatever folder
rem it is started from. Each run adds a dated line and the program's output
rem to bulletin.log. Status 32 (the board has VZBG10.TXT open just then) is
rem tried again, up to 5 runs 5 seconds apart. The last status is this
rem file's exit status, for the board's event or the Task Scheduler.
setlocal
cd /d "%~dp0"
if errorlevel 1 exit /b 3
set runs=0
:run
set /a runs+=1
>>bulletin.log echo %DATE% %TIME% bulletin.exe, run %runs%
bulletin.exe >>bulletin.log 2>&1
set status=%ERRORLEVEL%
if not "%status%"=="32" goto done
if %runs% geq 5 goto done
rem timeout refuses to wait when its input is not a console; ping waits too.
timeout /t 5 /nobreak >nul 2>&1
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto run
:done
>>bulletin.log echo %DATE% %TIME% status %status%
exit /b %status%
