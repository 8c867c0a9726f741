@echo off
rem velmora's trial: a browser session of simhost, the stand-in host, with the
rem plug-in, opened in this PC's own web browser. The file box uses this
rem folder. Quit on the page, or Ctrl-C here, ends it.
setlocal
cd /d "%~dp0simhost-only"
simhost.exe --serve --open --part sample-part.json --files "%~dp0."
if errorlevel 1 pause
