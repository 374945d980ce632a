@echo off
rem Nightly event: writes the top-ten bulletin VZBG10.TXT. Keep this file
rem in the game folder beside bulletin.exe; it runs there, whatever folder
rem it is started from. Each run adds a dated line, the program's output
rem and its status to the log, bulletin.log in the game folder. Status 32
rem (the board has VZBG10.TXT open just then) is tried again, up to 5 runs
rem 5 seconds apart. The last status is this file's exit status, for the
rem board's event or the Task Scheduler.
rem Where other accounts may write the game folder, set log below to a file
rem in a folder only the account that runs this may write, such as
rem %LOCALAPPDATA%\bulletin.log: anyone who may write the game folder could
rem put a link named bulletin.log there to another file, and each run would
rem add to that file.
setlocal
set "log=bulletin.log"
cd /d "%~dp0"
if errorlevel 1 exit /b 3
set runs=0
:run
set /a runs+=1
>>"%log%" echo %DATE% %TIME% bulletin.exe, run %runs%
bulletin.exe >>"%log%" 2>&1
set status=%ERRORLEVEL%
if not "%status%"=="32" goto done
if %runs% geq 5 goto done
rem timeout refuses to wait when its input is not a console; ping waits too.
timeout /t 5 /nobreak >nul 2>&1
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto run
:done
>>"%log%" echo %DATE% %TIME% status %status%
exit /b %status%
