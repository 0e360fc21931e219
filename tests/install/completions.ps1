# Loads the PowerShell completer and completes a table of command lines through TabExpansion2,
# as the Tab key does; run on Windows (PowerShell 7 and Windows PowerShell 5.1):
#   ./tests/install/completions.ps1 packaging/completions/tolvane.ps1
# Each line must give exactly its completion texts (and options must come back as parameter
# names). It runs in a folder of awkward file names. Exits with 1 on a failure.
param([Parameter(Mandatory = $true)][string]$Completer)

$ErrorActionPreference = 'Stop'
. (Resolve-Path $Completer).Path

$folder = Join-Path ([System.IO.Path]::GetTempPath()) ("tolvane-ps-" + [guid]::NewGuid())
New-Item -ItemType Directory -Path $folder | Out-Null
foreach ($name in 'a$(calc).txt', "it's.txt", 'plain.txt', 'my docs', '--%', '-x.txt') {
    New-Item -ItemType File -Path (Join-Path $folder $name) | Out-Null
}
New-Item -ItemType Directory -Path (Join-Path $folder 'sub dir') | Out-Null

# line, expected completion texts, expected result type ('' for any)
$cases = @(
    @('tolvane -o ', @('open', 'edit', 'explore', 'find', 'print', 'runas', 'properties'), 'ParameterValue'),
    # A value written after "=" comes back as an argument of its own (PowerShell would split
    # "-d=my.dir" at the dot).
    @('tolvane -o=e', @('-o edit', '-o explore'), 'ParameterValue'),
    @('tolvane --operation=pr', @('--operation print', '--operation properties'), 'ParameterValue'),
    @('tolvane -d=s', @('-d ''sub dir'''), 'ParameterValue'),
    @('tolvane -s max', @('Maximized', 'Maximize'), 'ParameterValue'),
    # Case-sensitive options: -O and -S take no values.
    # A name that begins with a dash gets ".\" before it; "--%" (PowerShell's stop-parsing
    # token) is quoted as well.
    @('tolvane -O ', @('''a$(calc).txt''', '''it''''s.txt''', 'plain.txt', '''my docs''', '''sub dir''',
        '''.\--%''', '.\-x.txt'), ''),
    @('tolvane --', @('--operation', '--params', '--directory', '--show-cmd', '--wait', '--wait-time',
        '--window-handle', '--help', '--version', '--license', '--home', '--source'), 'ParameterName'),
    # Relative names, each one argument: quoted in single quotes, a single quote doubled.
    @('tolvane a', @('''a$(calc).txt'''), 'ParameterValue'),
    @('tolvane it', @('''it''''s.txt'''), 'ParameterValue'),
    @('tolvane pl', @('plain.txt'), 'ParameterValue'),
    # A word the user opened with a quote is completed, in quotes.
    @('tolvane ''my d', @('''my docs'''), 'ParameterValue'),
    @('tolvane "pl', @('''plain.txt'''), 'ParameterValue'),
    @('tolvane -o ''ed', @('''edit'''), 'ParameterValue'),
    @('tolvane -d s', @('''sub dir'''), 'ParameterValue'),
    @('tolvane -w ', @('finish', 'idle', '-o', '--operation', '-p', '--params', '-d', '--directory', '-s',
        '--show-cmd', '-w', '--wait', '-t', '--wait-time', '-hwnd', '--window-handle', '-h', '--help', '-V',
        '--version', '--license', '--home', '--source'), '')
)

$failures = 0
Push-Location $folder
try {
    foreach ($case in $cases) {
        $line, $expected, $type = $case
        if ($PSVersionTable.PSVersion.Major -lt 7 -and ($line -split ' ')[-1] -like '-*') {
            # Windows PowerShell 5.1 calls no native completer for a word that begins with "-".
            Write-Output "skipped in $($PSVersionTable.PSVersion): '$line'"
            continue
        }
        $result = TabExpansion2 -inputScript $line -cursorColumn $line.Length
        $texts = @($result.CompletionMatches | ForEach-Object { $_.CompletionText })
        $types = @($result.CompletionMatches | ForEach-Object { "$($_.ResultType)" } | Sort-Object -Unique)
        $got = ($texts | Sort-Object) -join ' | '
        $want = ($expected | Sort-Object) -join ' | '
        if ($got -cne $want) {
            Write-Output "FAILED: '$line' gave [$got], expected [$want]"
            $failures++
        } elseif ($type -and ($types -join ',') -cne $type) {
            Write-Output "FAILED: '$line' gave results of type $($types -join ','), expected $type"
            $failures++
        } else {
            Write-Output "ok: '$line' gives [$got]"
        }
    }
} finally {
    Pop-Location
    Remove-Item -Recurse -Force $folder
}
if ($failures) { exit 1 }
Write-Output "passed ($($PSVersionTable.PSVersion))"
