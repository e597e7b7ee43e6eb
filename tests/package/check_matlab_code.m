1; % Every shipped .m file as MATLAB reads it: the toolkit's functions and
   % their private helpers, the examples (every .m entry of source_lists.txt),
   % each extension's help file and build_mex.m hold no Octave-only syntax
   % and call Octave-only functions only in Octave branches
   % (matlab_code_findings).  Run by CTest with the source folder in
   % VELO_SOURCE_DIR.

source_dir = getenv ('VELO_SOURCE_DIR');
if isempty (source_dir)
  error ('check_matlab_code: VELO_SOURCE_DIR must be set');
end
addpath (fileparts (mfilename ('fullpath')));

text = fileread (fullfile (source_dir, 'source_lists.txt'));
listed = regexp (text, '^[^#\[\s]\S*\.m$', 'match', 'lineanchors');
extensions = regexp (text, '^\[extension (\S+)\]', 'tokens', 'lineanchors');
extensions = [extensions{:}];
help_files = strcat (extensions, '/', extensions, '.m');
files = [listed, help_files, {'build_mex.m'}];

report = {};
for k = 1:numel (files)
  file = fullfile (source_dir, files{k});
  if ~exist (file, 'file')
    error ('check_matlab_code: %s is listed but missing', files{k});
  end
  findings = matlab_code_findings (fileread (file));
  for f = 1:numel (findings)
    report{end + 1} = sprintf ('%s:%d: %s', files{k}, findings(f).line, findings(f).what);
  end
end
if ~isempty (report)
  error ('check_matlab_code: what MATLAB would not run:\n  %s', strjoin (report, "\n  "));
end
printf ('check_matlab_code: %s read as MATLAB reads them, nothing Octave-only outside an Octave branch\n', ...
        strjoin (files, ', '));
