function post_install (desc)
% POST_INSTALL  Put each MEX file's help file beside it after pkg install.
%   post_install (desc) is run by pkg in the unpacked package folder, after
%   the files are in place; desc is the package's description.  pkg keeps
%   the MEX files in the architecture folder, apart from the .m files, and
%   a help-only .m file in a folder before its MEX file on the path would
%   run instead of it.  So each help file src/NAME/NAME.m is copied into
%   the folder of NAME.mex, where help and lookfor find it and the call
%   still runs the MEX file.  pkg uninstall removes that folder whole.

  arch = [__octave_config_info__('canonical_host_type') '-' ...
          __octave_config_info__('api_version')];
  archdir = fullfile (desc.archprefix, arch);
  mex_files = dir (fullfile (archdir, '*.mex'));
  if isempty (mex_files)
    error ('post_install:nomex', 'post_install: no MEX file in %s', archdir);
  end
  for k = 1:numel (mex_files)
    [~, name] = fileparts (mex_files(k).name);
    help_file = fullfile ('src', name, [name '.m']);
    if exist (help_file, 'file')
      [ok, message] = copyfile (help_file, archdir);
      if ~ok
        error ('post_install:copy', 'post_install: cannot copy %s: %s', ...
               help_file, message);
      end
    end
  end
end
